// Sprite drawing over a whole screen, per kernel set, next to memcpy of the bytes involved:
// one frame (what a copy moves) and two frames (what a blend reads and writes besides its
// source: destination in and out, plus source colour and mask).

#include "graphics/blend_kernels.h"
#include "graphics/draw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

using namespace torvane::graphics;

struct Screen {
  int width, height;
};
// The first benchmark argument indexes this table: 0 gives 640 × 480 and 1 gives 800 × 600. No
// range check follows, so registrations may only pass these two values.
constexpr Screen kScreens[] = {{640, 480}, {800, 600}};

// The fixed seed makes the bytes the same on each run. Callers give source and destination
// different seeds so that the two pictures differ.
Surface noise(int width, int height, unsigned seed) {
  Surface surface = Surface::create24(width, height);
  std::mt19937 random(seed);
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(random());
  return surface;
}

const Screen& screenOf(const benchmark::State& state) { return kScreens[state.range(0)]; }

// Call it after the timed loop, when iterations() holds the final count.
void setBytes(benchmark::State& state, int64_t frameBytes) {
  state.SetBytesProcessed(state.iterations() * frameBytes);
}

void BM_Memcpy(benchmark::State& state) {
  const Screen& screen = screenOf(state);
  // For the small screen this is 921,600 bytes with one frame and 1,843,200 with two.
  size_t bytes = static_cast<size_t>(screen.width) * screen.height * 3 * state.range(1);
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  // Dividing by the frame count again credits one screen per iteration. A two-frame copy at the
  // same memory speed therefore shows half the rate, which puts it on the same scale as a blend of
  // one screen.
  setBytes(state, static_cast<int64_t>(bytes / state.range(1)));
  state.SetLabel(state.range(1) == 1 ? "one frame" : "two frames");
}
BENCHMARK(BM_Memcpy)->ArgsProduct({{0, 1}, {1, 2}});

// The row kernels of one set over a full screen; the mask is random (no early exits).
enum class Kind { Key, Mask, Alpha };

void runKernel(benchmark::State& state, Kind kind) {
  const Screen& screen = screenOf(state);
  auto sets = availableKernels();
  // Set indexes 0 to 2 are registered whatever the processor offers, so an index past the end is
  // reported as skipped and must return before the set is looked up.
  if (static_cast<size_t>(state.range(1)) >= sets.size()) {
    state.SkipWithError("kernel set not available on this processor");
    return;
  }
  const BlendKernels& kernels = *sets[static_cast<size_t>(state.range(1))];
  // An alpha-mask sprite: colour then mask in each row.
  Surface source = noise(kind == Kind::Mask ? screen.width * 2 : screen.width, screen.height, 1);
  // Not restored between iterations: each pass after the first draws onto the result of the one
  // before.
  Surface destination = noise(screen.width, screen.height, 2);
  // A random pixel equals this key with a chance of 1 in 16,777,216, so a screen of 307,200 pixels
  // will hardly ever contain one.
  const uint8_t key[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int y = 0; y < screen.height; ++y) {
      const uint8_t* s = source.rowFromTop(y);
      uint8_t* d = destination.rowFromTop(y);
      if (kind == Kind::Key) kernels.keyRow(d, s, screen.width, key);
      // The mask half starts after the colour half of the same row: at width 640, byte 1920 of
      // 3840.
      if (kind == Kind::Mask) kernels.maskRow(d, s, s + screen.width * 3, screen.width);
      if (kind == Kind::Alpha) kernels.alphaRow(d, s, screen.width, 100);
    }
    benchmark::DoNotOptimize(destination.pixels.data());
    benchmark::ClobberMemory();
  }
  // Counts destination bytes for each kind, leaving out the extra mask bytes, so the three kernels
  // share one scale with the one-frame memcpy.
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
  state.SetLabel(kernels.name);
}

void BM_KeyKernel(benchmark::State& state) { runKernel(state, Kind::Key); }
void BM_MaskKernel(benchmark::State& state) { runKernel(state, Kind::Mask); }
void BM_AlphaKernel(benchmark::State& state) { runKernel(state, Kind::Alpha); }
// Two screens by three kernel sets make six runs. The label carries the set's name, since the
// argument is only an index.
BENCHMARK(BM_KeyKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});
BENCHMARK(BM_MaskKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});
BENCHMARK(BM_AlphaKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});

// draw_sprite of a full-screen cell in each hot mode, with the kernels it chooses itself.
void BM_DrawSprite(benchmark::State& state) {
  const Screen& screen = screenOf(state);
  int mode = static_cast<int>(state.range(1));
  bool alpha = state.range(2) != 0;
  Surface source = noise(mode == kAlphaMask ? screen.width * 2 : screen.width, screen.height, 3);
  source.trans_mode = mode;
  // Runs without "+alpha" in their label use -1 here.
  source.alpha = alpha ? 100 : -1;
  Surface destination = noise(screen.width, screen.height, 4);
  for (auto _ : state) {
    draw_sprite(source, destination, std::nullopt, 0, 0);
    benchmark::DoNotOptimize(destination.pixels.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
  state.SetLabel(std::string(mode == kCopy ? "copy" : mode == kAlphaMask ? "mask" : "key") + (alpha ? "+alpha" : "") +
                 " " + activeKernels().name);
}
// The product gives six runs without alpha. The two extra lines add alpha for plain copy only,
// once per screen size.
BENCHMARK(BM_DrawSprite)
    ->ArgsProduct({{0, 1}, {kCopy, kTopLeftKey, kAlphaMask}, {0}})
    ->Args({0, kCopy, 1})
    ->Args({1, kCopy, 1});

void BM_DrawRotated(benchmark::State& state) {
  const Screen& screen = screenOf(state);
  Surface source = noise(screen.width, screen.height, 5);
  source.trans_mode = kCopy;
  source.alpha = 255;
  Surface destination = noise(screen.width, screen.height, 6);
  for (auto _ : state) {
    draw_rotated(source, destination, screen.width / 2, screen.height / 2, 100, 100, 30);
    benchmark::DoNotOptimize(destination.pixels.data());
  }
  // Credits a whole screen per iteration, however many pixels the rotated draw really writes.
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
}
BENCHMARK(BM_DrawRotated)->Arg(0)->Arg(1);

}  // namespace
