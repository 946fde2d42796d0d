#pragma once
// A variable holds a value for as long as a scope runs and gets its old one back however the
// scope ends: by returning, or by a script error or the end of the run unwinding through it.

#include <utility>

namespace torvane::base {

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) : variable_(variable), old_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(old_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T old_;
};

}  // namespace torvane::base
