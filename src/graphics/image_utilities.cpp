// getscreenshot, savescreenshot, savescreenshot2, deletescreenshot, bw2a, bw2a2, bw2a3, bmpcut,
// chainbmp, convgif, createdummy, font2bmp and grptest: screenshots and the picture tools game
// authors prepare their images with.

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/warnings.h"
#include "graphics/bmp_writer.h"
#include "graphics/draw.h"
#include "graphics/glyph_text.h"
#include "graphics/halftone.h"
#include "graphics/image_loader.h"
#include "graphics/screen_arguments.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

namespace torvane::graphics {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::readStrTerm;
using script::scriptError;

namespace {

namespace fs = std::filesystem;

// The script goes on as if the write had worked; the author learns of a failed one from one
// line on standard error.
void warnIfFailed(const std::string& failure) {
  if (!failure.empty()) base::warn(failure);
}

// Written files replace older ones without a word.
void writePicture(Engine& engine, const Surface& surface, const std::string& name) {
  fs::path path = engine.files.pathForWriting(name);
  std::error_code ignored;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
  warnIfFailed(write_bmp(surface, path));
}

// A w × h rectangle of any image as a new 24-bit Surface.
Surface truecolourPart(const Surface& source, int x, int y, int width, int height) {
  Surface part;
  create_blank(part, width, height, 24);
  copyToTruecolour(source, x, y, width, height, part, 0, 0);
  return part;
}

Surface firstCell(const Surface& source) { return truecolourPart(source, 0, 0, cell_width(source), source.height); }

void getscreenshotCommand(Engine& engine) {
  const int width = readNumExpr(engine);
  expectComma(engine);
  const int height = readNumExpr(engine);
  Surface& screenshot = engine.graphics.screenshot;
  const Surface& screen = engine.screenSurface;
  create_blank(screenshot, width, height, 24);
  if (screen.hasImage()) halftoneStretch(screen, 0, 0, screen.width, screen.height, screenshot);
}

void savescreenshotCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  writePicture(engine, engine.graphics.screenshot, name);
  release(engine.graphics.screenshot);
}

void savescreenshot2Command(Engine& engine) { writePicture(engine, engine.graphics.screenshot, readStrTerm(engine)); }

void deletescreenshotCommand(Engine& engine) { release(engine.graphics.screenshot); }

[[noreturn]] void sizesDiffer(std::string_view command) {
  scriptError(std::string(command) + sjis("：黒背景と白背景の画像の大きさが違います。"), sjis("画像エラー"));
}

// The mask of a pixel rendered over black (b) and over white (w): 0 where they agree, else the
// brightness gained over white. A white render darker than the black one gives 0, not a
// negative mask.
uint8_t maskOf(const uint8_t* b, const uint8_t* w) {
  if (std::memcmp(b, w, 3) == 0) return 0;
  int gain = (w[0] + w[1] + w[2] - b[0] - b[1] - b[2]) / 3;
  return static_cast<uint8_t>(std::clamp(gain, 0, 255));
}

// [black render | mask as grey], the layout of an alpha-mask image.
Surface alphaImage(const Surface& black, const Surface* white) {
  const int width = cell_width(black), height = black.height;
  Surface out;
  create_blank(out, 2 * width, height, 24);
  if (!out.hasImage()) return out;
  const uint8_t pureWhite[3] = {255, 255, 255};
  uint8_t b[3], w[3];
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.rowFromTop(y);
    for (int x = 0; x < width; ++x) {
      pixelColour(black, x, y, b);
      if (white) pixelColour(*white, x, y, w);
      uint8_t mask = maskOf(b, white ? w : pureWhite);
      std::memcpy(row + x * 3, b, 3);
      std::memset(row + (width + x) * 3, mask, 3);
    }
  }
  return out;
}

bool columnTransparent(const Surface& image, int width, int x) {
  for (int y = 0; y < image.height; ++y)
    if (image.rowFromTop(y)[(width + x) * 3] != 255) return false;
  return true;
}

bool rowTransparent(const Surface& image, int width, int y, int left, int right) {
  const uint8_t* row = image.rowFromTop(y);
  for (int x = left; x < right; ++x)
    if (row[(width + x) * 3] != 255) return false;
  return true;
}

// Drops transparent column pairs from both sides while both are transparent, then transparent
// rows from the top.
Surface trimmed(const Surface& image) {
  const int width = image.width / 2;
  int k = 0;
  while (2 * k < width && columnTransparent(image, width, k) && columnTransparent(image, width, width - 1 - k)) ++k;
  const int left = k, right = width - k;
  int top = 0;
  while (top < image.height && right > left && rowTransparent(image, width, top, left, right)) ++top;
  const int keptWidth = right - left, keptHeight = image.height - top;
  Surface out;
  if (keptWidth <= 0 || keptHeight <= 0) return out;
  create_blank(out, 2 * keptWidth, keptHeight, 24);
  copyToTruecolour(image, left, top, keptWidth, keptHeight, out, 0, 0);
  copyToTruecolour(image, width + left, top, keptWidth, keptHeight, out, keptWidth, 0);
  return out;
}

void writeIntoOut(Engine& engine, const Surface& image, const std::string& name) {
  writePicture(engine, image, "out\\" + name);
}

void requireSameSize(const Surface& black, const Surface& white, std::string_view command) {
  if (cell_width(white) < cell_width(black) || white.height != black.height) sizesDiffer(command);
}

void bw2aCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface black, white;
  load_image(engine, black, "b\\" + name);
  load_image(engine, white, "w\\" + name);
  requireSameSize(black, white, "bw2a");
  writeIntoOut(engine, alphaImage(black, &white), name);
}

void bw2a2Command(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface black, white;
  load_image(engine, black, name + "_b.bmp");
  load_image(engine, white, name + "_w.bmp");
  requireSameSize(black, white, "bw2a2");
  Surface out = trimmed(alphaImage(black, &white));
  if (out.hasImage()) writeIntoOut(engine, out, name + ".bmp");
}

void bw2a3Command(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface black;
  load_image(engine, black, name + "_b.bmp");
  Surface out = trimmed(alphaImage(black, nullptr));
  if (out.hasImage()) writeIntoOut(engine, out, name + ".bmp");
}

void bmpcutCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  expectComma(engine);
  const int across = readNumExpr(engine);
  expectComma(engine);
  const int down = readNumExpr(engine);
  Surface image;
  if (!load_image(engine, image, name) || across <= 0 || down <= 0) return;
  const int width = cell_width(image) / across, height = image.height / down;
  if (width <= 0 || height <= 0) return;
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      char piece[32];
      std::snprintf(piece, sizeof piece, "%d%d.bmp", i, j);
      writePicture(engine, truecolourPart(image, i * width, j * height, width, height), "_" + name + piece);
    }
}

void chainbmpCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface added;
  if (!load_image(engine, added, name)) return;
  Surface old;
  // A damaged out.bmp is the loader's error rather than being written over.
  if (engine.files.exists("out.bmp") && load_image(engine, old, "out.bmp")) {
    const int oldWidth = cell_width(old), addedWidth = cell_width(added);
    Surface joined;
    create_blank(joined, oldWidth + addedWidth, added.height, 24);
    copyToTruecolour(old, 0, 0, oldWidth, old.height, joined, 0, 0);
    copyToTruecolour(added, 0, 0, addedWidth, added.height, joined, oldWidth, 0);
    writePicture(engine, joined, "out.bmp");
    return;
  }
  writePicture(engine, firstCell(added), "out.bmp");
}

void convgifCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface picture;
  loadPicture(engine, picture, name);
  copyToTruecolour(picture, 0, 0, cell_width(picture), picture.height, engine.graphics.background, 0, 0);
}

void drawText(CellFont& font, Surface& target, std::string_view text, int characterWidth, int x,
              int y, uint8_t ink) {
  forEachTextPixel(font, text, characterWidth, [&](int column, int row, uint8_t coverage) {
    const int px = x + column, py = y + row;
    if (px < 0 || py < 0 || px >= target.width || py >= target.height || coverage == 0) return;
    uint8_t* pixel = target.rowFromTop(py) + px * 3;
    for (int c = 0; c < 3; ++c)
      pixel[c] = static_cast<uint8_t>((pixel[c] * (255 - coverage) + ink * coverage) / 255);
  });
}

void createdummyCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface picture;
  create_blank(picture, 640, 480, 24);
  fill(picture, 255, 255, 255);
  CellFont& font = engine.overlayGlyphs;
  font.chooseFixedFont(sjis("ＭＳ ゴシック"), 50, 100, true);
  drawText(font, picture, name, 50, 0, 180, 0);
  writePicture(engine, picture, name);
}

// The characters of a font sheet, one per character width.
constexpr std::string_view kFontSheet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
static_assert(kFontSheet.size() == 57);

void font2bmpCommand(Engine& engine) {
  std::string face = readStrTerm(engine);
  expectComma(engine);
  const int width = readNumExpr(engine);
  expectComma(engine);
  const int height = readNumExpr(engine);
  if (width <= 0 || height <= 0) return;
  Surface sheet;
  create_blank(sheet, 57 * width, height, 24);
  if (!sheet.hasImage()) return;
  CellFont& font = engine.overlayGlyphs;
  font.chooseFixedFont(face, width, height, false);
  drawText(font, sheet, kFontSheet, width, 0, 0, 255);
  writePicture(engine, sheet, "testfont.bmp");
}

void showAtTopLeft(Engine& engine, const Surface& image) {
  Surface& shown = engine.graphics.windowContents;
  if (!shown.hasImage()) return;
  copyToTruecolour(image, 0, 0, image.width, image.height, shown, 0, 0);
  // Anything on the window may have changed.
  engine.platform.present({shown.pixels.data(), shown.width, shown.height, shown.stride, std::nullopt});
}

void grptestCommand(Engine& engine) {
  std::string name = readStrTerm(engine);
  Surface image;
  if (!load_image(engine, image, name)) return;
  showAtTopLeft(engine, image);
  std::map<int, int> counts;
  uint8_t colour[3];
  for (int channel = 0; channel < 3; ++channel) {
    int previous = 0;
    for (int y = image.height - 1; y >= 0; --y)
      for (int x = 0; x < image.width; ++x) {
        pixelColour(image, x, y, colour);
        ++counts[colour[channel] - previous];
        previous = colour[channel];
      }
  }
  std::string report = "\"" + name + "\" " + sjis("解析結果") + "\n";
  for (auto [difference, count] : counts) report += std::to_string(difference) + " = " + std::to_string(count) + "\n";
  warnIfFailed(base::writeFileBytes(engine.files.pathForWriting("out.txt"), report));
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"bmpcut", bmpcutCommand},                             // cut a picture into nx × ny pieces, each written as a file
    {"bw2a", bw2aCommand},                                 // alpha image from the renders in folders b and w, into out
    {"bw2a2", bw2a2Command},                               // the same from name_b.bmp and name_w.bmp, trimmed
    {"bw2a3", bw2a3Command},                               // the same from name_b.bmp alone, over pure white
    {"chainbmp", chainbmpCommand},                         // add a picture to the right of out.bmp
    {"convgif", convgifCommand},                           // load any picture format straight into the background
    {"createdummy", createdummyCommand, kDefinitionOnly},  // write a white placeholder picture showing its own name
    {"deletescreenshot", deletescreenshotCommand},         // drop the screenshot taken
    {"font2bmp", font2bmpCommand},                         // write a sheet of a font's digits, letters and signs
    {"getscreenshot", getscreenshotCommand},               // take a screenshot of the given size
    {"grptest", grptestCommand},                           // write statistics of a picture's colours to out.txt
    {"savescreenshot", savescreenshotCommand},             // write the screenshot taken, then drop it
    {"savescreenshot2", savescreenshot2Command},           // write the screenshot taken and keep it
};

}  // namespace
}  // namespace torvane::graphics

namespace torvane::script {

std::span<const CommandRow> imageUtilityCommands() { return graphics::kRows; }

}  // namespace torvane::script
