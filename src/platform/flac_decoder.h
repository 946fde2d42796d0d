#pragma once
// FLAC decoded with libFLAC to 16-bit samples at the file's own rate and channel count. Every
// frame must agree with the stream's header (channels, sample size, rate): the mixer's own FLAC
// reader trusted the header and wrote past its buffers when a frame did not.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torvane::platform {

struct DecodedFlac {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  // Set when the data ends or breaks before the length the header gives: what comes before
  // plays, and this says what is missing.
  std::string problem;
};

// Whether the bytes are FLAC: the signature, possibly after an ID3v2 tag.
bool isFlac(std::span<const uint8_t> bytes);
// Nothing, with the reason, when the file gives no sound or a frame contradicts the header.
std::optional<DecodedFlac> decodeFlac(std::span<const uint8_t> bytes, std::string& reason);

}  // namespace torvane::platform
