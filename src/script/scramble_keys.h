#pragma once
// The one-byte XOR keys of the two single-file script forms. The loader and the archive tool's
// `scramble` action both read them from here, so files written by one are read by the other.

#include <cstdint>

namespace torvane::script {

inline constexpr uint8_t kZatScrambleKey = 0x5A;  // "tscript.zat"
inline constexpr uint8_t kDatScrambleKey = 0x84;  // "tscript.dat"

}  // namespace torvane::script
