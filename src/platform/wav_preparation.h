#pragma once
// A WAV file made ready for the mixer's WAV reader: chunk lengths that run past the end of the
// file are cut to it, and 64-bit float samples, which that reader refuses, become 32-bit float.

#include <cstdint>
#include <span>
#include <vector>

namespace torvane::platform {

// The bytes as the reader should get them; anything that is no RIFF WAVE file comes back as it is.
std::vector<uint8_t> wavTheDecoderReads(std::span<const uint8_t> bytes);

}  // namespace torvane::platform
