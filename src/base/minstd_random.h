#pragma once
// The "minimal standard" generator (x = x * 48271 mod 2^31 - 1), the same sequence as
// std::minstd_rand, without the weight of <random> in every file that sees the engine.

#include <cstdint>

namespace torvane::base {

class MinStdRandom {
 public:
  MinStdRandom() = default;
  explicit MinStdRandom(uint64_t seedValue) { seed(seedValue); }

  // A seed that is a multiple of the modulus would stick at zero; it starts at 1 instead.
  void seed(uint64_t seedValue) {
    state_ = static_cast<uint32_t>(seedValue % kModulus);
    if (state_ == 0) state_ = 1;
  }

  uint32_t operator()() {
    state_ = static_cast<uint32_t>(uint64_t{state_} * kMultiplier % kModulus);
    return state_;
  }

  bool operator==(const MinStdRandom&) const = default;

 private:
  static constexpr uint64_t kModulus = 2147483647;
  static constexpr uint64_t kMultiplier = 48271;
  uint32_t state_ = 1;
};

}  // namespace torvane::base
