#pragma once
// The authoring side of the archives' LZSS variant (the interpreter only decodes).

#include <cstdint>
#include <span>
#include <vector>

namespace torvane::tools {

// A stream that the interpreter's decoder turns back into exactly `input`. It never reads ring
// positions the stream has not written, so any decoder of the format agrees.
std::vector<uint8_t> lzssEncode(std::span<const uint8_t> input);

}  // namespace torvane::tools
