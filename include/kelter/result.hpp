// The outcome of a call into the library: its value, or an error that says
// what kind of failure it was and why.
#pragma once

#include <string>
#include <utility>

#include "kelter/value.hpp"

namespace kelter {

enum class ErrorKind {
  UnknownName,  // no exported function and no host built-in of that name
  ScriptError,  // refused by the host language: wrong arguments, a bad script line
  HostFault,    // the native code faulted: a block not given back, a write past its end
  BadSetting,   // a machine setting the emulated PC cannot take
};

struct Error {
  ErrorKind kind = ErrorKind::ScriptError;
  std::string message;
};

class Result {
 public:
  static Result success(Value v = {}) { return Result(std::move(v)); }
  static Result failure(ErrorKind kind, std::string message) {
    return Result(Error{kind, std::move(message)});
  }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // The value of a successful result; std::invalid_argument for a failed one.
  const Value& value() const;
  // The error of a failed result; std::invalid_argument for a successful one.
  const Error& error() const;

 private:
  explicit Result(Value v) : ok_(true), value_(std::move(v)) {}
  explicit Result(Error e) : ok_(false), error_(std::move(e)) {}
  bool ok_;
  Value value_;
  Error error_;
};

}  // namespace kelter
