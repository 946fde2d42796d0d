#pragma once
// Bits into bytes, most significant first: the order the archive decoders read.

#include <cstdint>
#include <vector>

namespace torvane::tools {

class BitWriter {
 public:
  // The low `count` (0…32) bits of `value`, highest first.
  void put(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      current_ = static_cast<uint8_t>(current_ << 1 | ((value >> bit) & 1));
      if (++used_ == 8) {
        bytes_.push_back(current_);
        current_ = 0;
        used_ = 0;
      }
    }
  }
  // The bytes so far; a last partial byte is padded with zero bits.
  std::vector<uint8_t> finish() {
    if (used_ > 0) bytes_.push_back(static_cast<uint8_t>(current_ << (8 - used_)));
    current_ = 0;
    used_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

}  // namespace torvane::tools
