// PNG reader: any bytes are refused or give a picture of consistent size.

#include "graphics/png_reader.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small enough that a header claiming the largest size cannot exhaust the fuzzer's memory.
  constexpr int kMaxDimension = 2048;
  torvane::platform::DecodedPicture picture;
  std::string error;
  const bool decoded = torvane::graphics::decodePng({data, size}, kMaxDimension, picture, error);
  torvane::fuzz::checkPicture(decoded, picture, kMaxDimension);
  return 0;
}
