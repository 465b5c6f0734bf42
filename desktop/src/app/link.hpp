#pragma once
#include <cstdint>
#include <string>

namespace quorvane {

// One entry of the user's link list, as the service hands it over.
struct Link {
  std::int64_t id = 0;
  std::string name;
  std::string url;
  std::string color;
  std::string letter;
  std::string open_in;
  bool shared = false;
  bool operator==(const Link&) const = default;
};

}  // namespace quorvane
