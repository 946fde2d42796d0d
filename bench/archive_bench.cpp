// Decoding archive entries: LZSS and SPB throughput in bytes of output, next to zlib inflating
// the same output (the yardstick of a general-purpose decoder) and memcpy of it (the limit).

#include "archive/lzss.h"
#include "graphics/spb.h"
#include "tools/bmp_file.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using torvane::graphics::Surface;

// A 640 × 480 scene as games ship them: smooth gradients, flat areas and some noise.
Surface sceneImage() {
  Surface surface = Surface::create24(640, 480);
  std::mt19937 random(7);
  // The fixed seed yields the same number sequence on each run, so the scene and its compressed
  // sizes stay comparable between runs.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t* at = surface.rowFromTop(y) + x * 3;
      bool inBox = x > 200 && x < 440 && y > 120 && y < 360;
      // The remainder is 0 to 4 and is made signed before 2 is taken off, giving -2 to 2. The
      // generator is called inside the box too, so moving the box leaves the noise elsewhere
      // unchanged.
      int noise = static_cast<int>(random() % 5) - 2;
      at[0] = static_cast<uint8_t>(inBox ? 40 : x / 3 + noise);
      at[1] = static_cast<uint8_t>(inBox ? 200 : y / 2 + noise);
      at[2] = static_cast<uint8_t>(inBox ? 90 : (x + y) / 5);
    }
  }
  return surface;
}

// Script-like text: Shift-JIS-ish double bytes, ASCII commands and spaces.
std::vector<uint8_t> scriptText(size_t size) {
  static const char* const kWords[] = {"mov %1,", "bg \"image\\bg01.bmp\",2", "\x82\xa0\x82\xa2", "\x88\xea\x93\xfa",
                                       "@\n", " ", "gosub *sub", "; comment\n", "\x81\x41", "print 1\n"};
  std::mt19937 random(11);
  std::vector<uint8_t> text;
  while (text.size() < size) {
    // The divisor must equal the number of entries in kWords, or some words are never picked or
    // the index runs past the array.
    const char* word = kWords[random() % 10];
    text.insert(text.end(), word, word + std::strlen(word));
  }
  // The loop can overshoot by part of a word, so the text is cut to the exact size, even in the
  // middle of a word or a double byte.
  text.resize(size);
  return text;
}

struct Sample {
  std::vector<uint8_t> output;  // what the decoders give back
  std::vector<uint8_t> lzss;
  std::vector<uint8_t> zlib;
};

Sample makeSample(std::vector<uint8_t> output) {
  // The parameter is moved from here, so both encoders below read sample.output instead.
  Sample sample{std::move(output), {}, {}};
  sample.lzss = torvane::tools::lzssEncode(sample.output);
  // The size is the buffer's capacity on the way in, a worst-case bound, and the compressed length
  // on the way out. The second resize trims the buffer to that length.
  uLongf size = compressBound(sample.output.size());
  sample.zlib.resize(size);
  compress2(sample.zlib.data(), &size, sample.output.data(), sample.output.size(), 6);
  sample.zlib.resize(size);
  return sample;
}

const Sample& bmpSample() {
  // Built on the first call and then shared, so encoding happens before a timed loop starts and is
  // not repeated when the library calls a benchmark again.
  static const Sample sample = makeSample(torvane::tools::writeBmp24(sceneImage()));
  return sample;
}
const Sample& textSample() {
  static const Sample sample = makeSample(scriptText(1 << 20));
  return sample;
}

void report(benchmark::State& state, const Sample& sample, const std::vector<uint8_t>& input) {
  // Speed counts decoded bytes whatever the input's size, which puts decoders with different
  // compression on one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.output.size()));
  // Input size over output size: 0.25 means a quarter of the output, and the plain copy reports 1.
  state.counters["ratio"] = static_cast<double>(input.size()) / static_cast<double>(sample.output.size());
}

void lzss(benchmark::State& state, const Sample& sample) {
  for (auto _ : state) {
    // The decoder returns a new vector each time, so allocating and freeing it is part of the
    // measured time, while zlib and copy reuse one buffer.
    std::vector<uint8_t> output = torvane::archive::lzssDecode(sample.lzss, static_cast<uint32_t>(sample.output.size()));
    benchmark::DoNotOptimize(output.data());
  }
  report(state, sample, sample.lzss);
}

void zlib(benchmark::State& state, const Sample& sample) {
  std::vector<uint8_t> output(sample.output.size());
  for (auto _ : state) {
    // uncompress overwrites this with the number of bytes written, so the capacity is set again
    // for each pass.
    uLongf size = output.size();
    uncompress(output.data(), &size, sample.zlib.data(), sample.zlib.size());
    benchmark::DoNotOptimize(output.data());
  }
  report(state, sample, sample.zlib);
}

void copy(benchmark::State& state, const Sample& sample) {
  std::vector<uint8_t> output(sample.output.size());
  for (auto _ : state) {
    std::memcpy(output.data(), sample.output.data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
  report(state, sample, sample.output);
}

void BM_LzssDecode_Bmp(benchmark::State& state) { lzss(state, bmpSample()); }
void BM_ZlibInflate_Bmp(benchmark::State& state) { zlib(state, bmpSample()); }
void BM_Memcpy_Bmp(benchmark::State& state) { copy(state, bmpSample()); }
void BM_LzssDecode_Text(benchmark::State& state) { lzss(state, textSample()); }
void BM_ZlibInflate_Text(benchmark::State& state) { zlib(state, textSample()); }

void BM_SpbDecode_Scene(benchmark::State& state) {
  static const std::vector<uint8_t> stream = torvane::tools::spbEncode(sceneImage());
  // It supplies only the output size, so the speed and ratio are relative to the same byte count
  // as in the BMP benchmarks.
  const Sample& sample = bmpSample();  // the same pixels as a BMP file
  for (auto _ : state) {
    std::optional<Surface> image = torvane::graphics::spbDecode(stream);
    benchmark::DoNotOptimize(image->pixels.data());
  }
  report(state, sample, stream);
}

BENCHMARK(BM_LzssDecode_Bmp);
BENCHMARK(BM_SpbDecode_Scene);
BENCHMARK(BM_ZlibInflate_Bmp);
BENCHMARK(BM_Memcpy_Bmp);
BENCHMARK(BM_LzssDecode_Text);
BENCHMARK(BM_ZlibInflate_Text);

}  // namespace
BENCHMARK_MAIN();
