// String sprites: a line of text rendered into an alpha-mask Surface, one colour a cell. The
// functions of graphics/string_sprite.h are defined here, beside the glyph renderer they need,
// so that graphics reaches the renderer only through its own header.

#include "graphics/string_sprite.h"

#include "engine/engine.h"
#include "text/string_sprite_render.h"

#include <algorithm>

namespace torvane::graphics {
namespace {

using text::LineStyle;
using text::RenderMode;

// The drawing and shadow rules of a sprite: the spfont font's own switches for a sprite without
// a size group, the text window's otherwise; the shadow offset is always the window's.
LineStyle styleFor(const Engine& engine, bool ownSwitches, int width, int height, int advance, int mode) {
  const text::TextState& window = engine.text;
  const text::SpriteFont& spriteFont = engine.fonts.spriteFont;
  LineStyle style;
  style.face = spriteFont.given ? spriteFont.face : text::windowFace(engine);
  style.width = width;
  style.height = height;
  style.advance = advance;
  style.mode = mode == 1 ? RenderMode::Plain : mode == 2 ? RenderMode::Outlined : RenderMode::AntiAliased;
  const bool bold = ownSwitches ? spriteFont.bold != 0 : window.bold;
  const bool shadow = ownSwitches ? spriteFont.shadow != 0 : window.shadow;
  style.heavy = window.bold;
  style.bold = bold;
  style.shadow = text::GlyphShadow::from(shadow, window.shadowOffsetSet, window.shadowDX, window.shadowDY);
  return style;
}

void render(Engine& engine, Surface& surface, const std::vector<uint32_t>& colours, const std::string& text,
            LineStyle style, int cellWidth) {
  const text::TextState& window = engine.text;
  // The room for the shadow follows the window's switch in every case.
  int height = style.height;
  if (window.shadow) {
    if (window.shadowOffsetSet) {
      cellWidth += window.shadowDX;
      height += window.shadowDY;
    } else {
      cellWidth += 1;
    }
  }
  if (style.mode == RenderMode::Outlined) {
    cellWidth += 2;
    height += 2;
  }
  std::vector<uint32_t> used(colours.begin(), colours.begin() + std::min<size_t>(colours.size(), 11));
  text::CellRenderer renderer = [&](Surface& target, const text::TextColour* colour) {
    text::render_line(engine.stringSpriteGlyphs, target, text, colour, style);
  };
  text::assembleStringSprite(surface, used, cellWidth, height, renderer);
}

}  // namespace

void make_string_sprite(Engine& engine, Surface& surface, const std::vector<uint32_t>& colours,
                        const std::string& text, int width, int height, int advance, int mode) {
  int64_t cellWidth = static_cast<int64_t>(text.size()) * advance / 2;
  if (advance < width) cellWidth += width - advance;
  if (cellWidth > kMaxImageDimension) cellWidth = kMaxImageDimension + 1;
  render(engine, surface, colours, text, styleFor(engine, false, width, height, advance, mode),
         static_cast<int>(cellWidth));
}

void make_string_sprite_default(Engine& engine, Surface& surface, const std::vector<uint32_t>& colours,
                                const std::string& text) {
  const text::SpriteFont& spriteFont = engine.fonts.spriteFont;
  const text::TextState& window = engine.text;
  const int width = spriteFont.given ? spriteFont.width : window.fontWidth;
  const int height = spriteFont.given ? spriteFont.height : window.fontHeight;
  const int advance = spriteFont.given ? spriteFont.pitchX : window.pitchX;
  int64_t cellWidth = static_cast<int64_t>(text.size()) * advance / 2;
  if (cellWidth > kMaxImageDimension) cellWidth = kMaxImageDimension + 1;
  // Anti-aliased in the spfont font, hard-edged in the window's.
  render(engine, surface, colours, text, styleFor(engine, spriteFont.given, width, height, advance, spriteFont.given ? 0 : 1),
         static_cast<int>(cellWidth));
}

}  // namespace torvane::graphics
