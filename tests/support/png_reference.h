#pragma once
// A small PNG decoder of its own, independent of libpng, for checking the loader against what
// a file's bytes say: every colour type and bit depth, Adam7 interlacing, palettes and tRNS.
// Ancillary chunks (gamma, profiles, text) are skipped; CRCs are not checked.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane::testing {

struct ReferencePicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;    // top row first, 8 bits a channel; a 16-bit sample's high byte
  std::vector<uint8_t> alpha;  // one byte a pixel, top row first; empty without transparency
};

// Throws std::runtime_error with the reason when the bytes are not a PNG it can read.
ReferencePicture decodeReferencePng(const std::string& bytes);

}  // namespace torvane::testing
