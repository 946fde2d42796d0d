/*
 * Draws lines of text in fixed-advance cells and packs the passes into one sprite picture.
 * assembleStringSprite calls the renderer it is given once for the mask and then once for each
 * colour, and copies the results side by side. render_line can serve as such a renderer: it cuts
 * the text into byte pairs, fetches their coverage and hands it to drawCell, which blends or
 * stamps it as the style's mode asks.
 */
#include "text/string_sprite_render.h"

#include "engine/engine.h"
#include "graphics/draw.h"
#include "text/dash_join.h"

#include <algorithm>
#include <cstring>

namespace torvane::text {
namespace {

constexpr TextColour kBlack{0, 0, 0};

// Plain and outlined text have hard edges: a pixel is ink or not.
constexpr uint8_t kInkThreshold = 128;

// Releases only the bitmap: the specification and the text mark stay.
void dropBitmap(graphics::Surface& surface) {
  surface.pixels = {};
  surface.palette = {};
}

void fillWhite(graphics::Surface& target) { std::memset(target.pixels.data(), 0xFF, target.pixels.size()); }

// Writes only ink pixels and leaves the rest alone, so overlapping stamps do not erase each other.
// Each pixel is clipped to the target, so a cell may hang over an edge.
void stampCell(graphics::Surface& target, const CellCoverage& coverage, int left, int top, TextColour colour) {
  for (int y = 0; y < coverage.height; ++y) {
    const int row = top + y;
    if (row < 0 || row >= target.height) continue;
    uint8_t* pixels = target.rowFromTop(row);
    for (int x = 0; x < coverage.width; ++x) {
      const int column = left + x;
      if (column < 0 || column >= target.width || coverage.at(x, y) < kInkThreshold) continue;
      pixels[column * 3] = colour.blue;
      pixels[column * 3 + 1] = colour.green;
      pixels[column * 3 + 2] = colour.red;
    }
  }
}

void drawCell(graphics::Surface& target, const CellCoverage& coverage, int x, TextColour colour,
              const LineStyle& style) {
  switch (style.mode) {
    case RenderMode::AntiAliased:
      blendCell(target, nullptr, coverage, x, 0, colour, style.shadow);
      return;
    case RenderMode::Plain:
      stampCell(target, coverage, x, 0, colour);
      return;
    case RenderMode::Outlined:
      // The four black copies surround the centre at (1, 1), so the result is two pixels wider and
      // higher than the glyph. The coloured copy must come last, or the outline would cover it. In
      // the mask pass both are black, so the outline belongs to the mask too.
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) stampCell(target, coverage, x + dx, dy, kBlack);
      stampCell(target, coverage, x + 1, 1, colour);
      return;
  }
}

}  // namespace

// Returns a reference into the engine's own strings, so it must not be kept beyond a change of
// face.
const std::string& windowFace(const Engine& engine) {
  return engine.text.faceName.empty() ? engine.fonts.defaultTextFace : engine.text.faceName;
}

void render_line(GlyphRenderer& renderer, graphics::Surface& target, const std::string& text,
                 const TextColour* colour, const LineStyle& style) {
  if (!target.hasImage()) return;
  // Only the mask pass clears its target; a colour pass draws over what is already there.
  if (!colour) fillWhite(target);
  const TextColour ink = colour ? *colour : kBlack;
  renderer.makeGlyphFont(style.face, style.width, style.height, style.heavy, style.bold, false);
  int64_t penX = 0;
  bool dashJoinsNext = false;
  for (size_t i = 0; i < text.size() && penX <= target.width - 1;) {
    // The pen stays put on a blank: with advance 26, "ab cd" puts "ab" at 0 and "cd" at 26.
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || text[i] == '\0' || text[i + 1] == '\0') break;
    const auto first = static_cast<unsigned char>(text[i]), second = static_cast<unsigned char>(text[i + 1]);
    const CellCoverage& coverage = renderer.cellCoverage(first, second);
    const DashJoin join = dashJoinFor(isJoiningDash(first, second), dashJoinsNext, joiningDashAt(text, i + 2),
                                      style.advance - style.width);
    // Carried to the following cell, so that both sides of a join agree.
    dashJoinsNext = join.right;
    if (join.any()) drawCell(target, joinedDash(coverage, join), static_cast<int>(penX), ink, style);
    else drawCell(target, coverage, static_cast<int>(penX), ink, style);
    i += 2;
    penX += style.advance;
  }
}

void assembleStringSprite(graphics::Surface& surface, const std::vector<uint32_t>& colours, int cellWidth,
                          int height, const CellRenderer& render) {
  const int count = static_cast<int>(colours.size());
  graphics::Surface picture;
  const int64_t width = int64_t{cellWidth} * 2 * count;
  // The width is computed in 64 bits and checked before it is narrowed to int. A size that fails
  // also drops the old bitmap, so no outdated picture remains.
  if (cellWidth < 1 || width > graphics::kMaxImageDimension) return dropBitmap(surface);
  graphics::create_blank(picture, static_cast<int>(width), height, 24);
  graphics::Surface colourPart, maskPart;
  graphics::create_blank(colourPart, cellWidth, height, 24);
  graphics::create_blank(maskPart, cellWidth, height, 24);
  if (!picture.hasImage() || !colourPart.hasImage() || !maskPart.hasImage()) return dropBitmap(surface);
  render(maskPart, nullptr);
  for (int cell = 0; cell < count; ++cell) {
    const TextColour colour = textColourOf(static_cast<int32_t>(colours[static_cast<size_t>(cell)]));
    render(colourPart, &colour);
    // With a cell width of 100 and three colours the picture is 600 wide: cell 1 has its colour
    // part at 200 and its mask at 300.
    graphics::copyToTruecolour(colourPart, 0, 0, cellWidth, height, picture, cell * 2 * cellWidth, 0);
    graphics::copyToTruecolour(maskPart, 0, 0, cellWidth, height, picture, cell * 2 * cellWidth + cellWidth, 0);
  }
  // Only the bitmap is new: the specification stays the cache key.
  graphics::takeImage(surface, std::move(picture));
}

}  // namespace torvane::text
