#pragma once
// The font a display line is drawn with, in the terms the games were written for: a cell
// height (ascent plus descent) and an average character width, both in work-surface pixels at
// three times the cell size, a weight, and a face name in which a leading "@" means vertical
// writing (the line rotated −90°).

#include "base/wrap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane::text {

inline constexpr int kBoldWeight = 700;

struct GlyphFontSpec {
  std::string face;  // Shift-JIS, as the script gives it
  int height = 0;
  int width = 0;
  int weight = 0;  // 0: the face's own weight

  bool vertical() const { return !face.empty() && face[0] == '@'; }
  std::string_view faceName() const { return vertical() ? std::string_view(face).substr(1) : std::string_view(face); }
  bool operator==(const GlyphFontSpec&) const = default;
};

// The font of the text window's cells. Integer divisions truncate.
inline GlyphFontSpec glyphFontSpec(std::string_view faceName, int fontWidth, int fontHeight, bool bold, bool vertical) {
  GlyphFontSpec spec;
  spec.face = vertical ? "@" + std::string(faceName) : std::string(faceName);
  // A script's absurd cell wraps as its numbers do; no such cell is ever drawn.
  spec.height = base::wrap32(3 * static_cast<int64_t>(vertical ? fontWidth : fontHeight));
  spec.width = base::wrap32(3 * static_cast<int64_t>(vertical ? fontHeight : fontWidth) / 2);
  spec.weight = bold ? kBoldWeight : 0;
  return spec;
}

// The ruby font: always bold, and unlike the cells' font its height and width stay those of the
// ruby cell in vertical writing too.
inline GlyphFontSpec rubyFontSpec(std::string_view faceName, int rubyWidth, int rubyHeight, bool vertical) {
  GlyphFontSpec spec = glyphFontSpec(faceName, rubyWidth, rubyHeight, true, false);
  if (vertical) spec.face.insert(0, "@");
  return spec;
}

}  // namespace torvane::text
