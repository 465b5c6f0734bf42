#pragma once
// Raised inside the engine where the standard throws a TypeError; caught at the public boundary.
#include <string>
#include <utility>

namespace fw::url_pattern_detail {

struct PatternError {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) {
  throw PatternError{std::move(message)};
}

}  // namespace fw::url_pattern_detail
