// A value-or-error result for calls that can fail across subsystem
// boundaries, so failures travel as values rather than exceptions.
//
//   Result<int> r = ParsePort(text);
//   if (!r.ok()) return r.error();   // an Error converts to any Result<T>
//   Use(r.value());
//
// Build results with Ok(value), Ok() for Result<void>, and Fail(code, message).
// Reading value() of a failed result is a programming error and throws
// BadResultAccess.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// Why something failed: a short machine-readable code ("json.missing") and a
// human-readable message.
struct Error {
  std::string code;
  std::string message;

  bool operator==(const Error&) const = default;
};

// Thrown when value() is read from a failed result (a caller bug).
class BadResultAccess : public std::logic_error {
 public:
  explicit BadResultAccess(const Error& e)
      : std::logic_error("value() of a failed result: " + e.code + ": " + e.message) {}
};

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::decay_t<T>, Error>, "Result<Error> is ambiguous");

 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
  // Lets Ok("text") become a Result<std::string>, and similar widenings.
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_constructible_v<T, U&&>)
  Result(Result<U>&& other)
      : v_(other.ok() ? Storage(std::in_place_index<0>, T(std::move(other).value()))
                      : Storage(std::in_place_index<1>, other.error())) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { Check(); return std::get<0>(v_); }
  const T& value() const& { Check(); return std::get<0>(v_); }
  T&& value() && { Check(); return std::get<0>(std::move(v_)); }

  // The value, or the fallback when this result failed.
  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(fallback));
  }

  // The error; an empty Error when this result succeeded.
  const Error& error() const {
    static const Error kNone{};
    return ok() ? kNone : std::get<1>(v_);
  }

 private:
  using Storage = std::variant<T, Error>;
  void Check() const {
    if (!ok()) throw BadResultAccess(std::get<1>(v_));
  }
  Storage v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : failed_(true), error_(std::move(error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  void value() const {
    if (failed_) throw BadResultAccess(error_);
  }
  const Error& error() const { return error_; }

 private:
  bool failed_ = false;
  Error error_;
};

template <class T>
Result<std::decay_t<T>> Ok(T&& value) {
  return Result<std::decay_t<T>>(std::forward<T>(value));
}

inline Result<void> Ok() { return {}; }

inline Error Fail(std::string code, std::string message) {
  return Error{std::move(code), std::move(message)};
}

}  // namespace platform
