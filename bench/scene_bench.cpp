// Composition of a full 800 × 600 scene and one step of the cross-fade, each next to memcpy of
// the bytes it writes; and a compose over a background set from a paletted picture next to the
// same picture in 24 bits.

#include "graphics/blend_kernels.h"
#include "graphics/compose.h"
#include "graphics/fade_kernels.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "support/picture_files.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace torvane {
namespace {

// Times the per-frame pixel work in isolation: inputs are built once before each timing loop, and
// only the compose, fade or copy call is repeated. Scene supplies one fixed, seeded arrangement
// and its byte count to both the full compose and its memcpy baseline, so their bytes per second
// compare directly. The background runs write their own picture to a temporary folder and load it
// before timing. The fade runs need no engine, only three surfaces and a kernel picked by index.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Keeps the low byte of each draw from a generator seeded by the caller, so a given seed yields
// the same pixels on every run. An empty surface stays empty, so the surface must be allocated
// first.
void fillPattern(graphics::Surface& surface, uint32_t seed) {
  std::minstd_rand random(seed);
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(random());
}

// An alpha-mask image: colour on the left, a mask with opaque, transparent and blended areas on
// the right, as character pictures are.
graphics::Surface alphaCharacter(int width, int height, uint32_t seed) {
  graphics::Surface surface = graphics::Surface::create24(width * 2, height);
  fillPattern(surface, seed);
  for (int y = 0; y < height; ++y) {
    // Skips the colour half of the row: 900 bytes for a width of 300.
    uint8_t* mask = surface.rowFromTop(y) + width * 3;
    for (int x = 0; x < width; ++x) {
      // Scales the distance from the centre column to 0..255. With width 300, columns up to 94
      // from the centre get 0, those 95 to 141 away keep their distance (95 gives 161), and the
      // rest get 255. A width below 2 would divide by zero.
      int distance = std::abs(x - width / 2) * 255 / (width / 2);
      uint8_t value = static_cast<uint8_t>(distance < 160 ? 0 : distance > 240 ? 255 : distance);
      std::memset(mask + x * 3, value, 3);
    }
  }
  surface.trans_mode = graphics::kAlphaMask;
  return surface;
}

// The engine is built on platform, so platform is declared first and is destroyed last.
struct Scene {
  platform::HeadlessPlatform platform{{}, platform::TimeLimit()};
  std::unique_ptr<Engine> engine;
  // Counts each layer at its full size, overlaps included: 1,440,000 for the background, 1,512,000
  // for three characters and 921,600 for fifty sprites, 3,873,600 in all. The mask halves are left
  // out.
  size_t bytesWritten = 0;

  Scene() {
    engine = std::make_unique<Engine>(platform, std::filesystem::temp_directory_path());
    // The size must be in place before the surfaces are created, and the background can be filled
    // only once it has pixels.
    engine->script.screenWidth = kWidth;
    engine->script.screenHeight = kHeight;
    graphics::setSceneStartValues(*engine);
    graphics::createScreenSurfaces(*engine);
    fillPattern(engine->graphics.background, 1);
    bytesWritten = static_cast<size_t>(kWidth) * kHeight * 3;
    const int characterWidth = 300, characterHeight = 560;
    for (int slot = 0; slot < 3; ++slot) {
      auto& character = engine->graphics.characters[static_cast<size_t>(slot)];
      character.name = "character";
      character.surface = alphaCharacter(characterWidth, characterHeight, 10 + slot);
      character.x = engine->graphics.sceneSettings.char_centre_x[static_cast<size_t>(slot)] - characterWidth / 2;
      character.y = kHeight - characterHeight;
      bytesWritten += static_cast<size_t>(characterWidth) * characterHeight * 3;
    }
    for (int number = 0; number < 50; ++number) {
      // Spreads the sprites over slots 0, 20, up to 980.
      auto& sprite = engine->graphics.sprites[static_cast<size_t>(number * 20)];
      sprite.name = "sprite";
      sprite.visible = 1;
      sprite.surface = graphics::Surface::create24(96, 64);
      fillPattern(sprite.surface, 100 + number);
      sprite.surface.trans_mode = graphics::kCopy;
      // Runs from 64 to 211, so no sprite has the full alpha of 255.
      sprite.surface.alpha = 64 + number * 3;
      // The remainder keeps x within 0..703, so a 96-pixel sprite fits the width; sprite 8 gives
      // 776 % 704 = 72.
      sprite.x = (number * 97) % (kWidth - 96);
      sprite.y = (number * 53) % (kHeight - 64);
      bytesWritten += 96 * 64 * 3;
    }
  }
};

void BM_ComposeFullScene(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    graphics::compose(*scene.engine);
    benchmark::DoNotOptimize(scene.engine->graphics.scene.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.bytesWritten));
  state.SetLabel(graphics::activeKernels().name);
}
BENCHMARK(BM_ComposeFullScene)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfComposeBytes(benchmark::State& state) {
  Scene scene;
  // Both buffers are written here, so first-touch page costs fall outside the timed loop.
  std::vector<uint8_t> from(scene.bytesWritten, 1), to(scene.bytesWritten);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.bytesWritten));
}
BENCHMARK(BM_MemcpyOfComposeBytes)->Unit(benchmark::kMillisecond);

// A 640 × 480 background set by `bg` from a picture of that depth (8: paletted, 24: true colour),
// then the whole screen composed over it, as every frame of a still scene is.
void BM_ComposeOverBackground(benchmark::State& state) {
  const int bitsPerPixel = static_cast<int>(state.range(0));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "torvane-bench-background";
  std::filesystem::create_directories(folder);
  testing::BmpOptions picture;
  picture.width = 640;
  picture.height = 480;
  picture.bitsPerPixel = bitsPerPixel;
  picture.paletteColour = [](int i) { return static_cast<uint32_t>((i * 37 & 0xFF) << 16 | (i * 91 & 0xFF) << 8 | i); };
  picture.pixel = [bitsPerPixel](int x, int y) {
    // Runs of three equal pixels, shifted by five indices per row: x = 7, y = 60 gives 302 & 255 =
    // 46.
    const uint32_t index = static_cast<uint32_t>((x / 3 + y * 5) & 0xFF);
    // Repeats the palette formula so both depths show the same colours: index 2 becomes 0x4AB602
    // either way.
    return bitsPerPixel == 8 ? index : static_cast<uint32_t>((index * 37 & 0xFF) << 16 | (index * 91 & 0xFF) << 8 | index);
  };
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(folder / "background.bmp", std::ios::binary) << testing::bmpFile(picture);
  platform::HeadlessPlatform platform{{}, platform::TimeLimit()};
  Engine engine(platform, folder);
  engine.script.screenWidth = 640;
  engine.script.screenHeight = 480;
  graphics::setSceneStartValues(engine);
  graphics::createScreenSurfaces(engine);
  graphics::loadBackgroundImage(engine, "background.bmp");
  for (auto _ : state) {
    graphics::compose(engine);
    benchmark::DoNotOptimize(engine.graphics.scene.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 3);
  state.SetLabel(bitsPerPixel == 8 ? "paletted picture" : "24-bit picture");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ComposeOverBackground)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// The pixel work of one cross-fade step over the whole screen: half of every row's bytes.
void BM_CrossFadeStep(benchmark::State& state) {
  const graphics::FadeKernel& kernel = *graphics::availableFadeKernels()[static_cast<size_t>(state.range(0))];
  graphics::Surface screen = graphics::Surface::create24(kWidth, kHeight);
  graphics::Surface scene = screen, old = screen;
  fillPattern(scene, 2);
  fillPattern(old, 3);
  int level = 1, parity = 0;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y)
      kernel.alternateRow(screen.rowFromTop(y), scene.rowFromTop(y), old.rowFromTop(y), kWidth * 3, level, parity);
    parity ^= 1;
    // Cycles through 1..254, skipping 0 and 255: 253 goes to 254, then 254 goes back to 1.
    level = level % 254 + 1;
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
  state.SetLabel(kernel.name);
}
// Registers one run per available kernel; the list is read during static initialisation, before
// main.
BENCHMARK(BM_CrossFadeStep)
    ->DenseRange(0, static_cast<int>(graphics::availableFadeKernels().size()) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_MemcpyOfAFrame(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 3, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_MemcpyOfAFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvane
BENCHMARK_MAIN();
