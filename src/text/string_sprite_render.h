#pragma once
// Drawing text into the cells of a string sprite: one line (the image tag :s) or a text-window
// page (logsp), each rendered once as the mask and once per colour.

#include "graphics/surface.h"
#include "text/glyph_blend.h"
#include "text/glyph_renderer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::text {

enum class RenderMode { AntiAliased, Plain, Outlined };

struct LineStyle {
  std::string face;  // Shift-JIS
  int width = 0;     // of a double-byte character
  int height = 0;
  int advance = 0;
  RenderMode mode = RenderMode::AntiAliased;
  bool heavy = false;  // the weight of the text window's bold
  bool bold = false;   // the second stroke
  GlyphShadow shadow;
};

// The face the text window writes with now.
const std::string& windowFace(const Engine& engine);

// Draws the text from the left edge of the target: a blank or tab takes no room, every other
// two bytes are one cell drawn at the pen, which then moves by the advance; drawing stops at a
// zero byte or once the pen has passed the target's right edge. No colour: the mask pass,
// which fills the target white and draws in black.
void render_line(GlyphRenderer& renderer, graphics::Surface& target, const std::string& text,
                 const TextColour* colour, const LineStyle& style);

// Draws the whole picture of one pass into a black work Surface of the cell's size; no colour:
// the mask pass.
using CellRenderer = std::function<void(graphics::Surface& target, const TextColour* colour)>;

// Makes the sprite's picture, cellWidth × 2 × colours wide: per colour its colour part (drawn
// over the earlier colours' on one black work Surface) and the shared mask beside it. Only the
// old bitmap is released; the Surface's other fields stay. Sizes outside 1 … the image limit
// leave it without a picture.
void assembleStringSprite(graphics::Surface& surface, const std::vector<uint32_t>& colours, int cellWidth,
                          int height, const CellRenderer& render);

}  // namespace torvane::text
