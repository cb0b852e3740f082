// Errors as values: a Result<T> is either a T or an Error carrying a message
// and where it was made. Callers decide; fatal failures go through fw::fatal.
#pragma once

#include <source_location>
#include <string>
#include <utility>
#include <variant>

namespace fw {

// Unless given one, `where` is the place where the Error is built; make_error passes its own
// caller's place instead.
struct Error {
  std::string message;
  std::source_location where = std::source_location::current();
};

// The default argument is evaluated at each call, so `where` names the line that called
// make_error, not this function.
inline Error make_error(std::string message,
                        std::source_location where = std::source_location::current()) {
  return Error{std::move(message), where};
}

template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors are implicit, so a function returning Result<T> can simply `return value;`
  // or `return make_error(...);`.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // std::get throws std::bad_variant_access when the other alternative is held, so check ok()
  // before value() or error().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }
  // Moves the Error out; the Result still reports failure and keeps a moved-from Error.
  Error&& take_error() { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// A variant cannot hold void, so failure is a flag, and error_ stays default-built while the
// Result succeeds.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }
  Error&& take_error() { return std::move(error_); }

 private:
  Error error_{};
  bool failed_ = false;
};

}  // namespace fw
