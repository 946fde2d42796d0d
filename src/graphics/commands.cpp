// jpegmode, transmode, spi, spreload, and the off-screen drawing commands that draw straight
// into the ScreenSurface.

#include "base/cp932.h"
#include "graphics/draw.h"
#include "graphics/image_loader.h"
#include "graphics/offscreen.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/window_layer.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>
#include <array>

namespace torvane::graphics {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::scriptError;

namespace {

// Reads `count` comma-separated numbers.
template <size_t count>
std::array<int, count> readNumbers(Engine& engine) {
  std::array<int, count> values{};
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) expectComma(engine);
    values[i] = readNumExpr(engine);
  }
  return values;
}

void jpegmodeCommand(Engine& engine) { engine.graphics.loader.jpegMode = true; }

void transmodeCommand(Engine& engine) {
  std::string word = script::readToken(engine);
  int& mode = engine.graphics.loader.defaultTransparency;
  if (word == "leftup") mode = kTopLeftKey;
  else if (word == "copy") mode = kCopy;
  else if (word == "alpha") mode = kAlphaMask;
  else scriptError(sjis("不正な命令\"transmode\"です。"), sjis("構文エラー"));
}

void spiCommand(Engine& engine) {
  std::string entry = script::readStrTerm(engine);
  std::vector<std::string>& decoders = engine.graphics.loader.decoders;
  if (static_cast<int>(decoders.size()) >= kMaxDecoders) scriptError(sjis("SPI設定が多すぎます。"), sjis("エラー"));
  decoders.push_back(std::move(entry));
}

void spreloadCommand(Engine& engine) {
  int number = readNumExpr(engine);
  if (number == -1) {
    text::TextState& text = engine.text;
    if (text.windowImageFile.empty()) return;
    text.windowImage.spec.clear();
    load_image(engine, text.windowImage, text.windowImageFile);
    return;
  }
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite || sprite->name.empty()) return;
  sprite->surface.spec.clear();
  load_image(engine, sprite->surface, sprite->name);
  noteSpriteImage(engine, number);
}

void ofscpyCommand(Engine& engine) {
  const Surface& shown = engine.graphics.windowContents;
  copyToTruecolour(shown, 0, 0, shown.width, shown.height, engine.screenSurface, 0, 0);
}

void drawclearCommand(Engine& engine) { fill(engine.screenSurface, 0, 0, 0); }

void drawtextCommand(Engine& engine) { drawWindowLayerOnScreen(engine); }

void drawfillCommand(Engine& engine) {
  auto [red, green, blue] = readNumbers<3>(engine);
  drawFill(engine, red, green, blue);
}

void drawbgCommand(Engine& engine) { drawBackgroundOnScreen(engine); }

void drawbg2Command(Engine& engine) {
  auto [cx, cy, sx, sy, angle] = readNumbers<5>(engine);
  drawBackgroundTurned(engine, {cx, cy, sx, sy, angle});
}

void bgcopyCommand(Engine& engine) {
  ofscpyCommand(engine);
  Surface& background = engine.graphics.background;
  copyToTruecolour(engine.screenSurface, 0, 0, engine.screenSurface.width, engine.screenSurface.height, background,
                     0, 0);
  background.spec.clear();
  engine.graphics.bg_name = "*bgcpy";
}

void drawspCommand(Engine& engine) {
  auto [number, cell, alpha, x, y] = readNumbers<5>(engine);
  drawSpriteCell(engine, number, cell, alpha, x, y);
}

void drawsp2Command(Engine& engine) {
  auto [number, cell, alpha, cx, cy, sx, sy, angle] = readNumbers<8>(engine);
  drawSpriteTurned(engine, number, cell, alpha, {cx, cy, sx, sy, angle}, KeptAlpha::Previous);
}

void drawsp3Command(Engine& engine) {
  auto [number, cell, alpha, cx, cy, a, b, c, d] = readNumbers<9>(engine);
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  int previousAlpha = sprite->surface.alpha;
  setCellAndAlpha(sprite->surface, cell, alpha);
  draw_matrix(sprite->surface, engine.screenSurface, cx, cy, a, b, c, d);
  sprite->surface.alpha = previousAlpha;
}

void bltCommand(Engine& engine) {
  auto [x, y, width, height, sourceX, sourceY] = readNumbers<6>(engine);
  int sourceWidth = width, sourceHeight = height;
  if (script::skipBlanks(engine) == ',') {
    expectComma(engine);
    sourceWidth = readNumExpr(engine);
    expectComma(engine);
    sourceHeight = readNumExpr(engine);
  }
  stretchCopy(engine.graphics.buttonSheet, sourceX, sourceY, sourceWidth, sourceHeight,
               engine.graphics.windowContents, x, y, width, height);
  showWindowContents(engine);
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"bgcopy", bgcopyCommand},                         // copy the window's picture into the background
    {"bgcpy", bgcopyCommand},                          // the same as bgcopy
    {"blt", bltCommand},                               // stretch part of the button image straight onto the window
    {"drawbg", drawbgCommand},                         // off-screen: draw the background
    {"drawbg2", drawbg2Command},                       // off-screen: draw the background scaled and turned
    {"drawclear", drawclearCommand},                   // off-screen: clear to black
    {"drawfill", drawfillCommand},                     // off-screen: fill with a colour
    {"drawsp", drawspCommand},                         // off-screen: draw a sprite cell
    {"drawsp2", drawsp2Command},                       // off-screen: draw a sprite cell scaled and turned
    {"drawsp3", drawsp3Command},                       // off-screen: draw a sprite cell through a matrix
    {"drawtext", drawtextCommand},                     // off-screen: draw the text window and its text
    {"jpegmode", jpegmodeCommand, kDefinitionOnly},    // look for .jpg when a .bmp is missing, quietly
    {"ofscopy", ofscpyCommand},                        // off-screen: start from the window's picture
    {"ofscpy", ofscpyCommand},                         // the same as ofscopy
    {"spi", spiCommand, kDefinitionOnly},              // decode images of an extension with a plug-in
    {"spreload", spreloadCommand},                     // load a sprite's image again from its file
    {"transmode", transmodeCommand, kDefinitionOnly},  // default transparency of images without a tag
};

}  // namespace
}  // namespace torvane::graphics

namespace torvane::script {

std::span<const CommandRow> graphicsCommands() { return graphics::kRows; }

}  // namespace torvane::script
