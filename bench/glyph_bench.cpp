// A full page of text drawn through the glyph renderer, cold (every character new to the cache)
// and warm (every character cached), and shown as display lines in instant mode, next to a memcpy
// of the text window's area, the floor of bringing that area to the screen.

#include "base/cp932.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "text/display.h"
#include "text/glyph_renderer.h"
#include "text/text_window.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace torvane;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kLines = 20, kColumns = 23;
constexpr int kCell = 22, kPitchX = 26, kPitchY = 23, kLeft = 21, kTop = 10;

// 460 full-width characters of narrative, as a page holds them.
std::string pageText() {
  const std::string prose = base::sjis(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー"
      "泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という"
      "人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。しかしその"
      "当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼の掌に載せられてスーと持ち上げられた時何だ"
      "かフワフワした感じがあったばかりである。掌の上で少し落ちついて書生の顔を見たのがいわゆる人間というものの見"
      "始であろう。この時妙なものだと思った感じが今でも残っている。第一毛をもって装飾されべきはずの顔がつるつるし"
      "てまるで薬缶だ。その後猫にもだいぶ逢ったがこんな片輪には一度も出会わした事がない。のみならず顔の真中があま"
      "りに突起している。そうしてその穴の中から時々ぷうぷうと煙を吹く。どうも咽せぽくて実に弱った。");
  std::string page;
  while (page.size() < 2 * kLines * kColumns) page += prose;
  page.resize(2 * kLines * kColumns);
  return page;
}

void drawPage(text::GlyphRenderer& renderer, const std::string& page, graphics::Surface& screen,
              text::TextLayers& layers) {
  const text::GlyphShadow shadow = text::GlyphShadow::from(true, false, 0, 0);
  for (int line = 0; line < kLines; ++line) {
    for (int column = 0; column < kColumns; ++column) {
      const size_t at = 2 * static_cast<size_t>(line * kColumns + column);
      renderer.drawCell(page[at], page[at + 1], kLeft + column * kPitchX, kTop + line * kPitchY, {255, 255, 255},
                        shadow, screen, &layers);
    }
  }
}

void BM_GlyphPageCold(benchmark::State& state) {
  const std::string page = pageText();
  graphics::Surface screen = graphics::Surface::create24(kScreenWidth, kScreenHeight);
  text::TextLayers layers = text::TextLayers::create(kScreenWidth, kScreenHeight);
  int rasterised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto renderer = std::make_unique<text::GlyphRenderer>();
    renderer->makeGlyphFont(base::sjis("ＭＳ ゴシック"), kCell, kCell, true, false);
    state.ResumeTiming();
    drawPage(*renderer, page, screen, layers);
    rasterised = renderer->rasterisations();
    benchmark::DoNotOptimize(screen.pixels.data());
    state.PauseTiming();
    renderer.reset();
    state.ResumeTiming();
  }
  state.counters["rasterised"] = rasterised;
}
BENCHMARK(BM_GlyphPageCold)->Unit(benchmark::kMillisecond);

void BM_GlyphPageWarm(benchmark::State& state) {
  const std::string page = pageText();
  graphics::Surface screen = graphics::Surface::create24(kScreenWidth, kScreenHeight);
  text::TextLayers layers = text::TextLayers::create(kScreenWidth, kScreenHeight);
  text::GlyphRenderer renderer;
  renderer.makeGlyphFont(base::sjis("ＭＳ ゴシック"), kCell, kCell, true, false);
  drawPage(renderer, page, screen, layers);
  for (auto _ : state) {
    drawPage(renderer, page, screen, layers);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
  state.counters["cells"] = benchmark::Counter(kLines * kColumns * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphPageWarm)->Unit(benchmark::kMillisecond);

// The page as the script shows it: twenty display lines of 23 characters each, with no
// punctuation so that no line breaks early, in a window set up as `setwindow` would with speed 0.
void BM_DisplayPageInstant(benchmark::State& state) {
  platform::HeadlessPlatform platform{{}, platform::TimeLimit()};
  Engine engine(platform, std::filesystem::temp_directory_path());
  graphics::setSceneStartValues(engine);
  graphics::createScreenSurfaces(engine);
  text::resetTextWindow(engine);
  text::TextState& window = engine.text;
  window.textLeft = kLeft;
  window.textTop = kTop;
  window.lineCount = kLines + 1;  // the last line's break must not overflow the window
  window.fontWidth = window.fontHeight = kCell;
  window.pitchX = kPitchX;
  window.pitchY = kPitchY;
  window.textSpeed = 0;
  window.windowRight = kScreenWidth - 1;
  window.windowBottom = kScreenHeight - 1;
  const std::string prose = base::sjis("吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗い所で泣いて");
  std::vector<std::string> lines;
  for (int line = 0; line < kLines; ++line) {
    const size_t start = 2 * static_cast<size_t>(line % 10);
    lines.push_back((prose + prose).substr(start, 2 * kColumns));
  }
  for (const std::string& line : lines) text::displayText(engine, line);  // warms the cache
  for (auto _ : state) {
    state.PauseTiming();
    text::newPage(engine);
    state.ResumeTiming();
    for (const std::string& line : lines) text::displayText(engine, line);
    benchmark::DoNotOptimize(engine.screenSurface.pixels.data());
  }
}
BENCHMARK(BM_DisplayPageInstant)->Unit(benchmark::kMillisecond);

// The text window's area, row by row, as a screen update copies it.
void BM_MemcpyTextWindowArea(benchmark::State& state) {
  graphics::Surface source = graphics::Surface::create24(kScreenWidth, kScreenHeight);
  graphics::Surface target = graphics::Surface::create24(kScreenWidth, kScreenHeight);
  const int width = kColumns * kPitchX, height = kLines * kPitchY;
  for (auto _ : state) {
    for (int y = kTop; y < kTop + height; ++y)
      std::memcpy(target.rowFromTop(y) + 3 * kLeft, source.rowFromTop(y) + 3 * kLeft, 3 * static_cast<size_t>(width));
    benchmark::DoNotOptimize(target.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 3 * static_cast<int64_t>(width) * height);
}
BENCHMARK(BM_MemcpyTextWindowArea)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
