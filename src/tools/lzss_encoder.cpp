/*
 * Compresses greedily: at each input position it writes either a 1 bit and a literal byte, or a 0
 * bit, an 8-bit ring position and a 4-bit length. Ring finds the copy, and every byte consumed is
 * pushed into it afterwards, so later matches see the same 256-byte history as the decoder.
 */
#include "tools/lzss_encoder.h"

#include "tools/bit_writer.h"

#include <algorithm>
#include <array>
#include <bit>

namespace torvane::tools {
namespace {

constexpr int kShortestCopy = 2;
// Four bits store the length minus 2, so the largest is 15 + 2.
constexpr int kLongestCopy = 17;

// The decoder's ring, mirrored, with the positions holding each byte value for a quick search.
class Ring {
 public:
  Ring() {
    // The 17 positions from 239 on stay unwritten, and no match can start there until push fills
    // them.
    for (int position = 0; position < 239; ++position) place(position, 0x20);
  }

  // The longest copy from the ring that reproduces `ahead` (at least the shortest, or 0).
  std::pair<int, int> longestMatch(std::span<const uint8_t> ahead) const {
    int limit = static_cast<int>(std::min<size_t>(ahead.size(), kLongestCopy));
    int bestLength = 0, bestPosition = 0;
    if (limit < kShortestCopy) return {0, 0};
    const auto& candidates = holding_[ahead[0]];
    for (int word = 0; word < 4; ++word) {
      // Clears the lowest set bit each round, so positions come in ascending order and the lowest
      // wins a tie.
      for (uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
        int position = word * 64 + std::countr_zero(bits);
        int length = matchLength(position, ahead, limit);
        if (length > bestLength) {
          bestLength = length;
          bestPosition = position;
          if (length == limit) return {bestLength, bestPosition};
        }
      }
    }
    return bestLength >= kShortestCopy ? std::pair{bestLength, bestPosition} : std::pair{0, 0};
  }

  void push(uint8_t byte) { place(write_++, byte); }

 private:
  // How many bytes a copy from `position` gets right. Bytes the copy itself writes are read
  // back, as the decoder does.
  int matchLength(int position, std::span<const uint8_t> ahead, int limit) const {
    for (int i = 0; i < limit; ++i) {
      int source = (position + i) & 255;
      // Positions from write_ on are overwritten by the copy as it runs. With one 'a' pushed at
      // 239 and "aaaa" ahead, step 1 reads position 240, which is sinceWrite 0, and so gets
      // ahead[0].
      int sinceWrite = (source - write_) & 255;
      uint8_t byte;
      if (sinceWrite < i) {
        byte = ahead[static_cast<size_t>(sinceWrite)];
      } else if (written_[source]) {
        byte = bytes_[source];
      } else {
        return i;
      }
      if (byte != ahead[static_cast<size_t>(i)]) return i;
    }
    return limit;
  }

  void place(int position, uint8_t byte) {
    // The old byte's bit must go first, or longestMatch would try positions that no longer hold
    // that byte.
    if (written_[position]) holding_[bytes_[position]][position >> 6] &= ~(uint64_t{1} << (position & 63));
    bytes_[position] = byte;
    written_[position] = true;
    holding_[byte][position >> 6] |= uint64_t{1} << (position & 63);
  }

  std::array<uint8_t, 256> bytes_{};
  std::array<bool, 256> written_{};
  std::array<std::array<uint64_t, 4>, 256> holding_{};
  // Wraps from 255 to 0 by its type, which makes the buffer a ring.
  uint8_t write_ = 239;
};

}  // namespace

std::vector<uint8_t> lzssEncode(std::span<const uint8_t> input) {
  BitWriter bits;
  Ring ring;
  size_t position = 0;
  while (position < input.size()) {
    auto [length, source] = ring.longestMatch(input.subspan(position));
    if (length == 0) {
      bits.put(1, 1);
      bits.put(input[position], 8);
      ring.push(input[position++]);
      continue;
    }
    bits.put(0, 1);
    bits.put(static_cast<uint32_t>(source), 8);
    bits.put(static_cast<uint32_t>(length - kShortestCopy), 4);
    for (int i = 0; i < length; ++i) ring.push(input[position++]);
  }
  return bits.finish();
}

}  // namespace torvane::tools
