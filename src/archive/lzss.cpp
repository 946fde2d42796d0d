#include "archive/lzss.h"

#include "archive/bit_reader.h"

#include <algorithm>
#include <array>

namespace torvane::archive {
namespace {

constexpr int kLiteralBits = 9;  // flag, byte
constexpr int kCopyBits = 13;    // flag, ring position, length - 2
constexpr size_t kLongestCopy = 17;

// A decoder that can stop when its output block is full and go on into the next one.
class LzssDecoder {
 public:
  explicit LzssDecoder(std::span<const uint8_t> input) : bits_(input) {
    // Positions 239–255 are left to the stream to write before it reads them; they start as 0.
    std::fill(ring_.begin(), ring_.begin() + 239, uint8_t{0x20});
  }

  bool finished() const { return finished_ && pendingCount_ == 0; }

  // Decodes into `output` until it is full or the input ends; gives the bytes written.
  size_t decode(uint8_t* output, size_t capacity) {
    size_t written = finishPendingCopy(output, capacity);
    while (written < capacity && !finished_) {
      if (bits_.bufferedBits() < kCopyBits) bits_.refill();
      // Items while room for the longest copy is left need no check per byte.
      while (bits_.bufferedBits() >= kCopyBits && capacity - written >= kLongestCopy) {
        if (bits_.take(1)) {
          output[written++] = ring_[write_++] = static_cast<uint8_t>(bits_.take(8));
        } else {
          uint8_t position = static_cast<uint8_t>(bits_.take(8));
          int count = static_cast<int>(bits_.take(4)) + 2;
          for (int i = 0; i < count; ++i) output[written++] = ring_[write_++] = ring_[position++];
        }
      }
      if (written < capacity && !finished_) written += decodeOneChecked(output + written, capacity - written);
    }
    return written;
  }

 private:
  // One item near the end of the input or of the output block.
  size_t decodeOneChecked(uint8_t* output, size_t capacity) {
    bits_.refill();
    int available = bits_.bufferedBits();
    if (available < kLiteralBits) return finished_ = true, 0;
    if (bits_.take(1)) {
      output[0] = ring_[write_++] = static_cast<uint8_t>(bits_.take(8));
      return 1;
    }
    // An item cut short by the end of the input is dropped.
    if (available < kCopyBits) return finished_ = true, 0;
    pendingPosition_ = static_cast<uint8_t>(bits_.take(8));
    pendingCount_ = static_cast<int>(bits_.take(4)) + 2;
    return finishPendingCopy(output, capacity);
  }

  size_t finishPendingCopy(uint8_t* output, size_t capacity) {
    size_t written = 0;
    while (pendingCount_ > 0 && written < capacity) {
      output[written++] = ring_[write_++] = ring_[pendingPosition_++];
      --pendingCount_;
    }
    return written;
  }

  BitReader bits_;
  std::array<uint8_t, 256> ring_{};
  uint8_t write_ = 239;  // uint8_t: the ring wraps by itself
  uint8_t pendingPosition_ = 0;
  int pendingCount_ = 0;
  bool finished_ = false;
};

// No stream expands beyond 17 bytes for every 13 bits.
size_t largestOutput(size_t inputSize) { return inputSize * 8 / kCopyBits * kLongestCopy + kLongestCopy; }

}  // namespace

std::vector<uint8_t> lzssDecode(std::span<const uint8_t> input, uint32_t outputSize) {
  std::vector<uint8_t> output(std::min<size_t>(outputSize, largestOutput(input.size())));
  LzssDecoder decoder(input);
  output.resize(decoder.decode(output.data(), output.size()));
  return output;
}

bool lzssDecodeToFile(std::span<const uint8_t> input, std::FILE* output) {
  std::vector<uint8_t> block(std::min<size_t>(1 << 16, largestOutput(input.size())));
  LzssDecoder decoder(input);
  while (!decoder.finished()) {
    size_t count = decoder.decode(block.data(), block.size());
    if (count == 0) break;
    if (std::fwrite(block.data(), 1, count, output) != count) return false;
  }
  return true;
}

}  // namespace torvane::archive
