// Decoding an 800 × 600 picture from memory: BMP (our reader), JPEG and PNG (the picture
// library), next to memcpy of the decoded frame.

#include "graphics/surface.h"
#include "graphics/picture_file.h"
#include "support/picture_files.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

using namespace torvane;

constexpr int kWidth = 800, kHeight = 600;

// A scene-like picture: gradients and a few shapes, so the compressed formats have real work.
std::vector<uint8_t> sceneRgb() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Rows run from the top with no padding, 3 bytes a pixel: x = 2, y = 1 starts at (800 + 2) *
      // 3 = 2406.
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
      bool disc = std::hypot(x - 400.0, y - 300.0) < 180;
      // Multiplying before dividing keeps the ramp in integers: x = 799 gives 203745 / 800 = 254,
      // whereas x / kWidth alone would be 0 throughout.
      p[0] = static_cast<uint8_t>(disc ? 230 : x * 255 / kWidth);
      p[1] = static_cast<uint8_t>(disc ? 120 : y * 255 / kHeight);
      // This gives 0 to 63 and changes from pixel to pixel, inside the disc as well, so no area is
      // entirely flat.
      p[2] = static_cast<uint8_t>((x ^ y) & 0x3F);
    }
  return rgb;
}

std::string sceneBmp() {
  // Being static, the pixels can be read by the lambda below without a capture.
  static const std::vector<uint8_t> rgb = sceneRgb();
  testing::BmpOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.pixel = [](int x, int y) {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
    // The first byte goes to the top of the 24 bits: 230, 120, 5 becomes 0xE67805.
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  return testing::bmpFile(options);
}

std::string scenePng() {
  std::vector<uint8_t> rgb = sceneRgb(), rgba;
  // Each 3-byte pixel grows to 4 with an opaque alpha of 255.
  for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return testing::pngFile(kWidth, kHeight, rgba);
}

std::span<const uint8_t> bytesOf(const std::string& file) {
  // This is a view and not a copy, so the string must outlive it.
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

void BM_LoadBmp(benchmark::State& state) {
  std::string file = sceneBmp();
  for (auto _ : state) {
    // A new surface for each pass keeps one load from reusing the last one's pixels.
    graphics::Surface surface;
    benchmark::DoNotOptimize(graphics::load_bmp_memory(surface, bytesOf(file)));
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}
BENCHMARK(BM_LoadBmp);

void decodeFromMemory(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    platform::DecodedPicture picture;
    std::string error;
    // A failed decode marks the benchmark as an error with the decoder's message.
    if (!graphics::decodePictureFile(bytesOf(file), "", 16384, picture, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  // Counted as 3 bytes a pixel, like the BMP and memcpy runs, whatever layout the decoder returns.
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 3);
}

// The file is encoded before the call, outside the timed loop, and the temporary lives until the
// call returns.
void BM_LoadJpeg(benchmark::State& state) { decodeFromMemory(state, testing::jpegFile(kWidth, kHeight, sceneRgb())); }
void BM_LoadPng(benchmark::State& state) { decodeFromMemory(state, scenePng()); }
BENCHMARK(BM_LoadJpeg);
BENCHMARK(BM_LoadPng);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 3, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    // Makes the compiler treat the copied bytes as read, so that it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
BENCHMARK_MAIN();
