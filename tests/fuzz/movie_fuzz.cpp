// Movie decoding from memory: any bytes are refused when opened or decode to pictures of the
// asked size and whole frames of sound, and the stream always comes to an end.

#include "movie/movie_decoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane::movie;
  constexpr int kWidth = 32, kHeight = 24;
  constexpr SoundFormat kFormat{22050, 2};
  std::string failure;
  auto decoder = MovieDecoder::openMemory({data, size}, kWidth, kHeight, kFormat, failure);
  if (!decoder) {
    if (failure.empty()) std::abort();
    return 0;
  }
  // Every item costs the decoder at least one byte of input or one buffered frame; this many is
  // far beyond what a fuzz input can hold, so reaching it means the stream never ends.
  for (int items = 0; items < 100000; ++items) {
    DecodedItem item = decoder->next();
    if (std::holds_alternative<EndOfMovie>(item)) return 0;
    if (auto* picture = std::get_if<VideoFrame>(&item)) {
      if (picture->width != kWidth || picture->height != kHeight || picture->bgr.size() != size_t{kWidth} * kHeight * 3 ||
          picture->endMs <= picture->startMs || picture->startMs < 0)
        std::abort();
    }
    if (auto* sound = std::get_if<SoundChunk>(&item); sound && sound->samples.size() % kFormat.channels != 0)
      std::abort();
  }
  std::abort();
}
