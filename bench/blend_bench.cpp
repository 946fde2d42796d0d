// Sprite drawing over a whole screen, per kernel set, next to memcpy of the bytes involved:
// one frame (what a copy moves) and two frames (what a blend reads and writes besides its
// source: destination in and out, plus source colour and mask).

#include "graphics/blend_kernels.h"
#include "graphics/draw.h"
#include "graphics/mul_table.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using namespace torvane::graphics;

struct Screen {
  int width, height;
};
constexpr Screen kScreens[] = {{640, 480}, {800, 600}};

Surface noise(int width, int height, unsigned seed) {
  Surface surface = Surface::create24(width, height);
  std::mt19937 random(seed);
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(random());
  return surface;
}

const Screen& screenOf(const benchmark::State& state) { return kScreens[state.range(0)]; }

void setBytes(benchmark::State& state, int64_t frameBytes) {
  state.SetBytesProcessed(state.iterations() * frameBytes);
}

void BM_Memcpy(benchmark::State& state) {
  const Screen& screen = screenOf(state);
  size_t bytes = static_cast<size_t>(screen.width) * screen.height * 3 * state.range(1);
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, static_cast<int64_t>(bytes / state.range(1)));
  state.SetLabel(state.range(1) == 1 ? "one frame" : "two frames");
}
BENCHMARK(BM_Memcpy)->ArgsProduct({{0, 1}, {1, 2}});

// The row kernels of one set over a full screen; the mask is random (no early exits).
enum class Kind { Key, Mask, Alpha };

void runKernel(benchmark::State& state, Kind kind) {
  const Screen& screen = screenOf(state);
  auto sets = availableKernels();
  if (static_cast<size_t>(state.range(1)) >= sets.size()) {
    state.SkipWithError("kernel set not available on this processor");
    return;
  }
  const BlendKernels& kernels = *sets[static_cast<size_t>(state.range(1))];
  // An alpha-mask sprite: colour then mask in each row.
  Surface source = noise(kind == Kind::Mask ? screen.width * 2 : screen.width, screen.height, 1);
  Surface destination = noise(screen.width, screen.height, 2);
  const uint8_t key[3] = {0, 0, 0};
  for (auto _ : state) {
    for (int y = 0; y < screen.height; ++y) {
      const uint8_t* s = source.rowFromTop(y);
      uint8_t* d = destination.rowFromTop(y);
      if (kind == Kind::Key) kernels.keyRow(d, s, screen.width, key);
      if (kind == Kind::Mask) kernels.maskRow(d, s, s + screen.width * 3, screen.width);
      if (kind == Kind::Alpha) kernels.alphaRow(d, s, screen.width, 100);
    }
    benchmark::DoNotOptimize(destination.pixels.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
  state.SetLabel(kernels.name);
}

void BM_KeyKernel(benchmark::State& state) { runKernel(state, Kind::Key); }
void BM_MaskKernel(benchmark::State& state) { runKernel(state, Kind::Mask); }
void BM_AlphaKernel(benchmark::State& state) { runKernel(state, Kind::Alpha); }
BENCHMARK(BM_KeyKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});
BENCHMARK(BM_MaskKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});
BENCHMARK(BM_AlphaKernel)->ArgsProduct({{0, 1}, {0, 1, 2}});

#if defined(__x86_64__)
// The floor the mask kernel is held to: a table-exact AVX2 blend written apart from the engine's,
// 16 pixels a step in three 16-byte parts, each widened whole to 16 bits, x / 255 as
// (x * 0x8081) >> 23, in one pass with no shortcuts for opaque or clear runs.
__attribute__((target("avx2"))) inline __m128i load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
__attribute__((target("avx2"))) inline __m256i divide(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) void referenceMaskRow(uint8_t* destination, const uint8_t* source,
                                                      const uint8_t* mask, int pixels) {
  // Part c starts at byte c of a pixel; the mask bytes loaded c bytes earlier hold each of its
  // pixels' first byte at j + c - (j + c) mod 3.
  const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15),
                             _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15),
                             _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15)};
  const __m256i full = _mm256_set1_epi16(255);
  const int bytes = pixels * 3;
  int p = 0;
  for (; p + 48 <= bytes; p += 48) {
    for (int part = 0; part < 3; ++part) {
      const int at = p + 16 * part;
      const __m256i m = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(load(mask + at - part), spread[part]));
      const __m256i s = _mm256_cvtepu8_epi16(load(source + at));
      const __m256i d = _mm256_cvtepu8_epi16(load(destination + at));
      const __m256i sum = _mm256_add_epi16(divide(_mm256_mullo_epi16(s, _mm256_sub_epi16(full, m))),
                                           divide(_mm256_mullo_epi16(d, m)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at),
                       _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
    }
  }
  _mm256_zeroupper();
  for (; p < bytes; ++p) {
    const int m = mask[p - p % 3];
    destination[p] = static_cast<uint8_t>(kMulTable[source[p]][255 - m] + kMulTable[destination[p]][m]);
  }
}

// The reference on the same work as BM_MaskKernel, after a check that it matches the scalar
// kernel byte for byte.
void BM_MaskReference(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("the reference needs AVX2");
    return;
  }
  const Screen& screen = screenOf(state);
  Surface source = noise(screen.width * 2, screen.height, 1);
  Surface destination = noise(screen.width, screen.height, 2);
  auto blendAll = [&](auto row, Surface& onto) {
    for (int y = 0; y < screen.height; ++y) {
      const uint8_t* s = source.rowFromTop(y);
      row(onto.rowFromTop(y), s, s + screen.width * 3, screen.width);
    }
  };
  Surface byScalar = destination, byReference = destination;
  blendAll(scalarKernels().maskRow, byScalar);
  blendAll(referenceMaskRow, byReference);
  if (byScalar.pixels != byReference.pixels) {
    state.SkipWithError("the reference kernel does not match the table");
    return;
  }
  for (auto _ : state) {
    blendAll(referenceMaskRow, destination);
    benchmark::DoNotOptimize(destination.pixels.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
  state.SetLabel("reference");
}
BENCHMARK(BM_MaskReference)->Arg(0)->Arg(1);
#endif

// draw_sprite of a full-screen cell in each hot mode, with the kernels it chooses itself.
void BM_DrawSprite(benchmark::State& state) {
  const Screen& screen = screenOf(state);
  int mode = static_cast<int>(state.range(1));
  bool alpha = state.range(2) != 0;
  Surface source = noise(mode == kAlphaMask ? screen.width * 2 : screen.width, screen.height, 3);
  source.trans_mode = mode;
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
  setBytes(state, static_cast<int64_t>(screen.width) * screen.height * 3);
}
BENCHMARK(BM_DrawRotated)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
