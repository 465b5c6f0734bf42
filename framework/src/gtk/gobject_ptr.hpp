#pragma once
// Owning handles for GObject references and GLib allocations.
#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace fw::gtk {

// Holds one reference to a GObject-derived instance.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full" return).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own.
  static GObjectPtr retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : GObjectPtr(retain(other.m_object)) {}
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this != &other) *this = retain(other.m_object);
    return *this;
  }
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }

  void reset() {
    if (auto* object = std::exchange(m_object, nullptr)) g_object_unref(object);
  }
  [[nodiscard]] T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  explicit GObjectPtr(T* object) : m_object(object) {}
  T* m_object = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

inline std::string take_string(char* text) {
  const GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace fw::gtk
