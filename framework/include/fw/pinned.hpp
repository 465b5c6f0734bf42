#pragma once
// A base for objects that others hold the address of (C callbacks, signal handlers, threads):
// they are neither copied nor moved.
namespace fw {

class Pinned {
 public:
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  Pinned(Pinned&&) = delete;
  Pinned& operator=(Pinned&&) = delete;

 protected:
  Pinned() = default;
  ~Pinned() = default;
};

}  // namespace fw
