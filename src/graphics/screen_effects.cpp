// quake, quakex, quakey, flushout, yugami, nega, monocro, panoramatest, bar, barclear, prnum,
// prnumclear and sp_rgb_gradation: shakes and zooms shown straight on the window, the screen
// filters, the overlays and the gradient fill.

#include "base/cp932.h"
#include "base/rgb.h"
#include "graphics/compose.h"
#include "graphics/draw.h"
#include "graphics/halftone.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/screen_arguments.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/arguments.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace torvane::graphics {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::scriptError;
using script::skipBlanks;

namespace {

bool screenReady(const Engine& engine) {
  const Surface& screen = engine.screenSurface;
  return screen.hasImage() && screen.bitsPerPixel == 24;
}

// Puts the ScreenSurface on the window moved by (dx, dy), the uncovered strips black.
void showShifted(Engine& engine, int dx, int dy) {
  const Surface& screen = engine.screenSurface;
  Surface& shown = engine.graphics.windowContents;
  if (shown.width != screen.width || shown.height != screen.height || shown.bitsPerPixel != 24)
    create_blank(shown, screen.width, screen.height, 24);
  fill(shown, 0, 0, 0);
  copyToTruecolour(screen, 0, 0, screen.width, screen.height, shown, dx, dy);
  showWindowContents(engine);
}

// Shows a 24-bit Surface of the screen's size on the window as it is.
void showOnWindow(Engine& engine, const Surface& picture) {
  Surface& shown = engine.graphics.windowContents;
  shown.width = picture.width;
  shown.height = picture.height;
  shown.bitsPerPixel = 24;
  shown.stride = picture.stride;
  shown.pixels = picture.pixels;
  showWindowContents(engine);
}

// Sleeps a millisecond at a time until `duration` ms have passed since `start`.
void holdUntil(Engine& engine, uint32_t start, int duration) {
  while (static_cast<int64_t>(engine.platform.milliseconds() - start) < duration) engine.platform.sleep(1);
}

int randomOffset(Engine& engine, int amplitude) { return amplitude * (engine.nextRandom() % 7 - 3); }

// The quake commands draw with the script's own generator: the shakes are then the same on
// every run of a script that seeds it.
void quakeCommand(Engine& engine) {
  auto [amplitude, duration] = readNumberList<2>(engine);
  if (!screenReady(engine)) return;
  for (int shake = 0; shake < duration / 100; ++shake) {
    const uint32_t start = engine.platform.milliseconds();
    const int dx = randomOffset(engine, amplitude);
    const int dy = randomOffset(engine, amplitude);
    showShifted(engine, dx, dy);
    holdUntil(engine, start, 100);
  }
  paintWindow(engine);
}

enum class Axis { Horizontal, Vertical };

// One round visits 0, d … 4d … d, 0, −d … −4d … −d.
int roundOffset(int position, int step) {
  static constexpr int kMultiples[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1};
  return kMultiples[position] * step;
}

void dampedShake(Engine& engine, Axis axis) {
  auto [amplitude, duration] = readNumberList<2>(engine);
  if (!screenReady(engine) || amplitude <= 0) return;
  const int stepTime = duration / (16 * amplitude);
  const int stepPerAmplitude = axis == Axis::Horizontal ? 4 : 3;
  for (int round = amplitude; round >= 1; --round) {
    const int step = stepPerAmplitude * round;
    for (int position = 0; position < 16; ++position) {
      const uint32_t start = engine.platform.milliseconds();
      const int offset = roundOffset(position, step);
      showShifted(engine, axis == Axis::Horizontal ? offset : 0, axis == Axis::Vertical ? offset : 0);
      holdUntil(engine, start, stepTime);
    }
  }
  paintWindow(engine);
}

void quakexCommand(Engine& engine) { dampedShake(engine, Axis::Horizontal); }
void quakeyCommand(Engine& engine) { dampedShake(engine, Axis::Vertical); }

bool sameScreenSize(const Engine& engine, const Surface& surface) {
  return surface.hasImage() && surface.bitsPerPixel == 24 && surface.width == engine.script.screenWidth &&
         surface.height == engine.script.screenHeight;
}

void brighten(Surface& surface, int amount) {
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(std::min(255, byte + amount));
}

// One zoom step: the centre 3/i of the screen stretched over the EffectSurface, brightened and
// laid over the SceneSurface at a quarter strength.
void zoomStep(Engine& engine, int i) {
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  Surface& effect = engine.graphics.effect;
  const int left = width / 2 - (3 * width / 2) / i, top = height / 2 - (3 * height / 2) / i;
  halftoneStretch(engine.screenSurface, left, top, 3 * width / i, 3 * height / i, effect);
  brighten(effect, 8 * i);
  const int mode = effect.trans_mode, alpha = effect.alpha, cell = effect.cell, cells = effect.cell_count;
  effect.trans_mode = kCopy;
  effect.alpha = 64;
  effect.cell = 0;
  effect.cell_count = 1;
  draw_sprite(effect, engine.graphics.scene, std::nullopt, 0, 0);
  effect.trans_mode = mode;
  effect.alpha = alpha;
  effect.cell = cell;
  effect.cell_count = cells;
  showOnWindow(engine, engine.graphics.scene);
}

void flushoutCommand(Engine& engine) {
  const int duration = readNumExpr(engine);
  GraphicsState& graphics = engine.graphics;
  if (!sameScreenSize(engine, engine.screenSurface) || !sameScreenSize(engine, graphics.scene) ||
      !sameScreenSize(engine, graphics.effect))
    return;
  for (int i = 4; i <= 31; ++i) {
    const uint32_t start = engine.platform.milliseconds();
    zoomStep(engine, i);
    holdUntil(engine, start, duration / 27);
  }
  for (Surface* surface : {&engine.screenSurface, &graphics.scene, &graphics.background})
    if (surface->hasImage()) fill(*surface, 255, 255, 255);
  paintWindow(engine);
}

void negaCommand(Engine& engine) {
  engine.graphics.display.nega_mode = readNumExpr(engine);
  dirtyAddScreen(engine);
}

[[noreturn]] void monocroError() {
  scriptError(sjis("monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"), sjis("構文エラー"));
}

void monochromeIn(DisplaySettings& display, int32_t colour) {
  const base::Rgb rgb = base::splitRgb(colour);
  display.mono_colour = {rgb.blue, rgb.green, rgb.red};
  display.mono_on = true;
}

void monocroCommand(Engine& engine) {
  DisplaySettings& display = engine.graphics.display;
  const unsigned char first = skipBlanks(engine);
  std::optional<int32_t> colour;
  std::string text;
  if (first == '#') {
    colour = script::readColourAtHash(engine);
  } else if (first == 'o' || first == 'O') {
    text = script::readToken(engine);
  } else if (first == '"' || first == '$') {
    text = script::readStrTerm(engine);
  }
  if (!text.empty() && text[0] == '#') colour = colourOfText(text);
  if (colour) {
    monochromeIn(display, *colour);
  } else if (!text.empty() && (text[0] == 'o' || text[0] == 'O')) {
    for (char& letter : text) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (text != "off") monocroError();
    display.mono_on = false;
  } else {
    monocroError();
  }
  dirtyAddScreen(engine);
}

// Column x of the SceneSurface: its rows from `first` to `last` stretched over its whole height.
void stretchColumn(Surface& scene, int x, int first, int last, std::vector<uint8_t>& column) {
  const int height = scene.height;
  column.resize(static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) std::memcpy(&column[static_cast<size_t>(y) * 3], scene.rowFromTop(y) + x * 3, 3);
  const int rows = last - first + 1;
  for (int y = 0; y < height; ++y) {
    const int from = first + static_cast<int>(static_cast<int64_t>(y) * rows / height);
    std::memcpy(scene.rowFromTop(y) + x * 3, &column[static_cast<size_t>(from) * 3], 3);
  }
}

void panoramatestCommand(Engine& engine) {
  Surface& scene = engine.graphics.scene;
  if (!sameScreenSize(engine, scene)) return;
  compose(engine);
  const int width = scene.width, height = scene.height;
  std::vector<uint8_t> column;
  for (int x = 0; x < width; ++x) {
    const double t = std::cos((x - width / 2) * 3.14 / width);
    const int margin = std::abs(static_cast<int>(std::trunc(width * (1 - t) / 24)));
    if (margin > 0 && height - 2 * margin > 0) stretchColumn(scene, x, margin, height - margin - 1, column);
  }
  showOnWindow(engine, scene);
}

void markOverlay(Engine& engine, int x, int y, int width, int height) {
  if (x != -1) dirty_add(engine, x, y, x + width, y + height);
}

void barCommand(Engine& engine) {
  auto [number, value, x, y, w, h, max] = readNumberList<7>(engine);
  expectComma(engine);
  const int32_t colour = readColour(engine);
  // Numbers outside 0-99 name no bar.
  if (number < 0 || number >= kOverlayCount) return;
  Bar& bar = engine.graphics.overlays.bars[static_cast<size_t>(number)];
  markOverlay(engine, bar.x, bar.y, bar.w, bar.h);
  bar = {value, x, y, w, h, max, colour};
  markOverlay(engine, bar.x, bar.y, bar.w, bar.h);
}

void barclearCommand(Engine& engine) {
  for (Bar& bar : engine.graphics.overlays.bars) bar.x = -1;
}

void prnumCommand(Engine& engine) {
  auto [index, value, x, y, width, height] = readNumberList<6>(engine);
  expectComma(engine);
  const int32_t colour = readColour(engine);
  if (index < 0 || index >= kOverlayCount) return;
  Number& number = engine.graphics.overlays.numbers[static_cast<size_t>(index)];
  markOverlay(engine, number.x, number.y, 3 * number.char_w, number.char_h);
  number = {value, x, y, width, height, colour};
  markOverlay(engine, number.x, number.y, 3 * number.char_w, number.char_h);
}

void prnumclearCommand(Engine& engine) {
  for (Number& number : engine.graphics.overlays.numbers) number.x = -1;
}

struct Gradient {
  std::array<int, 3> start;  // red, green, blue
  std::array<int, 3> end;
  std::array<int, 3> key;
  int mask;
};

bool isKey(const uint8_t* pixel, const Gradient& gradient) {
  return pixel[2] == gradient.key[0] && pixel[1] == gradient.key[1] && pixel[0] == gradient.key[2];
}

// The first and last rows from the top of the first cell's colour columns holding the key.
bool keyRows(const Surface& surface, const Gradient& gradient, int& first, int& last) {
  first = -1;
  const int columns = std::min(cell_width(surface), surface.width);
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* row = surface.rowFromTop(y);
    for (int x = 0; x < columns; ++x)
      if (isKey(row + x * 3, gradient)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  }
  return first >= 0;
}

void fillGradient(Surface& surface, const Gradient& gradient) {
  if (!surface.hasImage() || surface.bitsPerPixel != 24) return;
  int first = 0, last = 0;
  if (!keyRows(surface, gradient, first, last)) return;
  const int span = last - first;
  const int cellWidth = cell_width(surface);
  const int columns = std::min(cellWidth, surface.width);
  const bool masked = surface.trans_mode == kAlphaMask;
  const uint8_t mask = static_cast<uint8_t>(std::clamp(gradient.mask, 0, 255));
  for (int k = 0; k <= span; ++k) {
    uint8_t colour[3];  // blue, green, red
    for (int c = 0; c < 3; ++c) {
      int value = span == 0 ? gradient.start[c] : ((span - k) * gradient.start[c] + k * gradient.end[c]) / span;
      colour[2 - c] = static_cast<uint8_t>(value);
    }
    uint8_t* row = surface.rowFromTop(first + k);
    for (int x = 0; x < columns; ++x) {
      if (!isKey(row + x * 3, gradient)) continue;
      std::memcpy(row + x * 3, colour, 3);
      if (masked && x + cellWidth < surface.width) std::memset(row + (x + cellWidth) * 3, mask, 3);
    }
  }
}

void sp_rgb_gradationCommand(Engine& engine) {
  auto values = readNumberList<11>(engine);
  Gradient gradient{{values[1], values[2], values[3]}, {values[4], values[5], values[6]},
                    {values[7], values[8], values[9]}, values[10]};
  if (values[0] == -1) {
    text::TextState& text = engine.text;
    if (!text.windowImage.hasImage()) return;
    fillGradient(text.windowImage, gradient);
    dirty_add(engine, text.windowLeft, text.windowTop, text.windowRight, text.windowBottom);
    return;
  }
  SpriteSlot* sprite = spriteAt(engine, values[0]);
  if (!sprite || sprite->name.empty() || !sprite->surface.hasImage()) return;
  fillGradient(sprite->surface, gradient);
  dirty_add_sprite(engine, values[0]);
}

constexpr script::CommandRow kRows[] = {
    {"bar", barCommand},                            // show a bar graph: number, value, x, y, w, h, maximum, colour
    {"barclear", barclearCommand},                  // remove every bar graph
    {"flushout", flushoutCommand},                  // zoom into the screen while it fades to white
    {"monocro", monocroCommand},                    // tint the screen in one colour, or "off"
    {"nega", negaCommand},                          // show the screen as a negative (1, 2) or normally (0)
    {"panoramatest", panoramatestCommand},          // bend the screen as seen through a wide lens
    {"prnum", prnumCommand},                        // show a three-digit number: number, value, x, y, w, h, colour
    {"prnumclear", prnumclearCommand},              // remove every shown number
    {"quake", quakeCommand},                        // shake the screen at random: amplitude, milliseconds
    {"quakex", quakexCommand},                      // shake the screen sideways, dying down
    {"quakey", quakeyCommand},                      // shake the screen up and down, dying down
    {"sp_rgb_gradation", sp_rgb_gradationCommand},  // paint a key colour in a sprite with a gradient
    {"yugami", flushoutCommand},                    // the same as flushout
};

}  // namespace
}  // namespace torvane::graphics

namespace torvane::script {

std::span<const CommandRow> screenEffectCommands() { return graphics::kRows; }

}  // namespace torvane::script
