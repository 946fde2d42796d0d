#pragma once
// The LZSS variant of archive entries of type 2: a 256-byte ring, 8-bit positions, lengths 2–17.

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace torvane::archive {

// Decodes until the input ends (an item cut short there is dropped) or `outputSize` bytes are
// out, whichever comes first; the memory is bounded by what the input can expand to.
std::vector<uint8_t> lzssDecode(std::span<const uint8_t> input, uint32_t outputSize);

// Decodes the whole input into `output`, in chunks; false when writing failed.
bool lzssDecodeToFile(std::span<const uint8_t> input, std::FILE* output);

}  // namespace torvane::archive
