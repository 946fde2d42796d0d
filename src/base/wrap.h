#pragma once
// 32-bit arithmetic that wraps, as the script's own numbers do, for values a script controls.

#include <climits>
#include <cstdint>

namespace torvane::base {

// The low 32 bits of a wider result, as a signed number.
constexpr int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// value + by, held at the largest number instead of wrapping (for rectangle corners).
constexpr int saturatingAdd(int value, int by) {
  const int64_t sum = static_cast<int64_t>(value) + by;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace torvane::base
