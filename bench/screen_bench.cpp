// The halftone stretch of the screen-effect commands: one step of the white-out zoom (the
// centre of the screen enlarged to all of it) and a save screenshot (the screen shrunk to a
// thumbnail), each next to a memcpy of the full screen.

#include "graphics/halftone.h"
#include "graphics/surface.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using torvane::graphics::Surface;

Surface patterned(int width, int height) {
  Surface surface;
  torvane::graphics::create_blank(surface, width, height, 24);
  for (size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = static_cast<uint8_t>(i * 7 + i / 1920);
  return surface;
}

void BM_ZoomStepStretch(benchmark::State& state) {
  Surface screen = patterned(640, 480);
  Surface effect = patterned(640, 480);
  const int i = 4;  // the largest centre part
  for (auto _ : state) {
    torvane::graphics::halftoneStretch(screen, 320 - 960 / i, 240 - 720 / i, 1920 / i, 1440 / i, effect);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(effect.pixels.size()));
}
BENCHMARK(BM_ZoomStepStretch);

void BM_ScreenshotShrink(benchmark::State& state) {
  Surface screen = patterned(640, 480);
  Surface shot = patterned(160, 120);
  for (auto _ : state) {
    torvane::graphics::halftoneStretch(screen, 0, 0, 640, 480, shot);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(screen.pixels.size()));
}
BENCHMARK(BM_ScreenshotShrink);

void BM_ScreenMemcpy(benchmark::State& state) {
  Surface from = patterned(640, 480);
  Surface to = patterned(640, 480);
  for (auto _ : state) {
    std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.pixels.size()));
}
BENCHMARK(BM_ScreenMemcpy);

}  // namespace

BENCHMARK_MAIN();
