#pragma once
// The text-window geometry and font the lookback screen lays its pages out with.

#include "graphics/draw.h"
#include "text/glyph_blend.h"
#include "text/glyph_renderer.h"

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::text {

struct LookbackLayout {
  int textLeft = 21;
  int textTop = 16;
  int charsPerLine = 23;
  int fontWidth = 26;
  int fontHeight = 26;
  int pitchX = 26;
  int pitchY = 28;
  bool bold = true;
  GlyphShadow shadow{ShadowRule::RightNeighbour, 0, 0};
  bool vertical = false;
  bool rubyOn = false;
  RubyStyle ruby;
  std::string faceName;  // Shift-JIS
  graphics::ClipRect window;  // windowLeft … windowBottom, inclusive
};

// The layout of the text window as it stands now: its geometry, font and writing direction.
LookbackLayout lookbackLayout(const Engine& engine);

}  // namespace torvane::text
