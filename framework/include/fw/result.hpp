/*
 * Each Result<T> holds either a T or an Error in one variant. Reading the side it does not hold
 * prints the error text to stderr and aborts, so callers test ok() or the bool conversion first.
 * Result<T&> stores a pointer to a value that lives elsewhere. Result<void>, named Status, keeps
 * only an Error and a failure flag.
 */
#pragma once
// A small expected-style result: a value or an error text.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace fw {

// The only payload of a failure: a readable message, built with make_error.
struct Error {
  std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

namespace detail {

// Reading the value of a failed result is a fault in the caller, in every build.
[[noreturn]] inline void value_of_failed_result(const Error& error) {
  std::fprintf(stderr, "Result::value() called on an error: %s\n", error.message.c_str());
  std::abort();
}

[[noreturn]] inline void error_of_successful_result() {
  std::fputs("Result::error() called on a value\n", stderr);
  std::abort();
}

}  // namespace detail

template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors are implicit, so a function returning Result<T> can simply return a T or
  // make_error("...").
  Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  // Index 0 is the value and index 1 the Error; the bool conversion and check() both rest on this.
  [[nodiscard]] bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { check(); return std::get<0>(m_v); }
  const T& value() const& { check(); return std::get<0>(m_v); }
  // On an rvalue the value is moved out, so std::move(r).value() or a temporary result hands over
  // the T without a copy.
  T&& value() && { check(); return std::get<0>(std::move(m_v)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  [[nodiscard]] const Error& error() const {
    if (ok()) detail::error_of_successful_result();
    return std::get<1>(m_v);
  }

 private:
  void check() const {
    if (!ok()) detail::value_of_failed_result(std::get<1>(m_v));
  }
  std::variant<T, Error> m_v;
};

// A reference to a value that lives elsewhere (an argument inside its call, say), or an error.
template <class T>
class [[nodiscard]] Result<T&> {
 public:
  // NOLINTBEGIN(google-explicit-constructor)
  Result(T& value) : m_v(std::in_place_index<0>, &value) {}
  // Deleted because a const T& parameter would otherwise bind a temporary, and the stored pointer
  // would outlive it.
  Result(std::remove_const_t<T>&& value) = delete;  // would dangle
  Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}
  // NOLINTEND(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() const {
    if (!ok()) detail::value_of_failed_result(std::get<1>(m_v));
    return *std::get<0>(m_v);
  }
  T& operator*() const { return value(); }
  T* operator->() const { return &value(); }
  [[nodiscard]] const Error& error() const {
    if (ok()) detail::error_of_successful_result();
    return std::get<1>(m_v);
  }

 private:
  // A pointer rather than a reference, because std::variant cannot hold references.
  std::variant<T*, Error> m_v;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  // A default-constructed Status is success; only this constructor sets m_failed.
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const Error& error() const { assert(m_failed); return m_error; }

 private:
  Error m_error;
  bool m_failed = false;
};

using Status = Result<void>;

}  // namespace fw
