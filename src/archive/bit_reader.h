#pragma once
// Bits of a byte stream, most significant first, through a 64-bit buffer. Both compressions of
// the archives read this way; they differ only in what the end of the input means.

#include "base/byte_reader.h"

#include <cstdint>
#include <span>

namespace torvane::archive {

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> input) : reader_(input) {}

  // Tops the buffer up to at least 57 bits, or to every bit left.
  void refill() {
    if (reader_.remaining() >= 8) {
      // Whole bytes that fit below the buffered bits.
      for (auto byte : reader_.bytes(static_cast<size_t>(63 - bits_) >> 3)) {
        buffer_ |= static_cast<uint64_t>(byte) << (56 - bits_);
        bits_ += 8;
      }
      return;
    }
    while (bits_ <= 56 && !reader_.atEnd()) {
      buffer_ |= static_cast<uint64_t>(reader_.u8()) << (56 - bits_);
      bits_ += 8;
    }
  }
  // After the input ended, every further bit reads as 1.
  void refillWithOnesPastEnd() {
    refill();
    if (reader_.atEnd() && bits_ < 64) {
      buffer_ |= ~uint64_t{0} >> bits_;
      bits_ = 64;
    }
  }

  int bufferedBits() const { return bits_; }
  // The next `count` (1…32) bits, which must be buffered.
  uint32_t take(int count) {
    uint32_t value = static_cast<uint32_t>(buffer_ >> (64 - count));
    buffer_ <<= count;
    bits_ -= count;
    return value;
  }

 private:
  base::ByteReader reader_;
  uint64_t buffer_ = 0;  // the next bit is the top one
  int bits_ = 0;
};

}  // namespace torvane::archive
