/*
 * Draws strings of two-byte characters cell by cell onto the screen surface and into the page's
 * text layers. Font and clip area come from the menu settings in menu mode and from the text
 * window otherwise. The first string drawn while tintPending is set repaints the tinted scene
 * beneath it, so a caller only raises the flag. Column and line are updated in place, which lets
 * successive calls stack their strings.
 */
#include "ui/draw_string.h"

#include "base/wrap.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "sound/players.h"
#include "loop/message_pump.h"
#include "text/display.h"
#include "text/text_window.h"

#include <algorithm>

namespace torvane::ui {

using graphics::ClipRect;

namespace {

struct StringFont {
  int width, height, pitchX, pitchY;
  bool bold, shadow;
};

StringFont fontFor(const Engine& engine) {
  const text::TextState& text = engine.text;
  if (engine.ui.choices.menuMode) {
    const MenuFont& menu = engine.ui.choices.menuFont;
    return {menu.width, menu.height, menu.pitchX, menu.pitchY, menu.bold, menu.shadow};
  }
  return {text.fontWidth, text.fontHeight, text.pitchX, text.pitchY, text.bold, text.shadow};
}

// Edges are inclusive: a screen 640 pixels wide has 639 as its right edge.
ClipRect clipFor(const Engine& engine) {
  const int right = engine.script.screenWidth - 1, bottom = engine.script.screenHeight - 1;
  if (engine.ui.choices.menuMode) return {0, 0, right, bottom};
  const text::TextState& text = engine.text;
  return {std::max(text.windowLeft, 0), std::max(text.windowTop, 0), std::min(text.windowRight, right),
          std::min(text.windowBottom, bottom)};
}

bool overlaps(const ClipRect& a, const ClipRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void playMenuVoice(Engine& engine, const std::string& voice) {
  if (!voice.empty()) sound::playSystemSound(engine, voice);
}

void showTintedScene(Engine& engine) {
  // Lowered first, so one request tints the scene once and later strings are drawn over it.
  engine.ui.choices.tintPending = false;
  loop::PlayerWait notWaiting(engine, false);
  engine.graphics.display.layerVisible = false;
  graphics::compose(engine);
  graphics::Surface& scene = engine.graphics.scene;
  if (scene.hasImage())
    text::tint(scene, {0, 0, scene.width - 1, scene.height - 1}, engine.ui.choices.menuFont.tint);
  graphics::showInstantly(engine);
}

int drawString(Engine& engine, std::string_view string, int& column, int& line, int32_t colour) {
  text::TextState& text = engine.text;
  const bool menu = engine.ui.choices.menuMode;
  if (menu && engine.ui.choices.tintPending) showTintedScene(engine);
  const StringFont font = fontFor(engine);
  const std::string& face = text.faceName.empty() ? engine.fonts.defaultTextFace : text.faceName;
  engine.glyphs.makeGlyphFont(face, font.width, font.height, font.bold, text.vertical);
  const text::GlyphShadow shadow =
      text::GlyphShadow::from(font.shadow, text.shadowOffsetSet, text.shadowDX, text.shadowDY);
  const ClipRect clip = clipFor(engine);
  // Zero counts as a cell position, so pixel 0 cannot be asked for; −40 means pixel 40.
  const bool absoluteX = column < 0, absoluteY = line < 0;
  int x = absoluteX ? base::wrap32(-static_cast<int64_t>(column))
                    : base::wrap32(text.textLeft + static_cast<int64_t>(column) * font.pitchX);
  int y = absoluteY ? base::wrap32(-static_cast<int64_t>(line))
                    : base::wrap32(text.textTop + static_cast<int64_t>(line) * font.pitchY);
  int count = absoluteX ? 0 : column;
  int currentLine = line;
  int drawnOnLine = 0, widest = 0;
  text::TextLayers& layers = text::pageLayers(engine);
  for (size_t at = 0; at < string.size();) {
    const unsigned char first = static_cast<unsigned char>(string[at]);
    // Single-byte blanks take no cell; a full-width space is a byte pair like the others and does.
    if (first == ' ' || first == '\t') {
      ++at;
      continue;
    }
    // Bytes are taken in pairs from here on, so a lone last byte or a NUL in either half ends the
    // string.
    if (first == 0 || at + 1 >= string.size() || string[at + 1] == 0) break;
    const unsigned char second = static_cast<unsigned char>(string[at + 1]);
    at += 2;
    const ClipRect cell{x, y, x + font.width - 1, y + font.height - 1};
    // A cell outside the clip area is not painted but still moves the position and the counts.
    if (overlaps(cell, clip)) {
      if (!menu) {
        // The cell's old picture comes back first, so a redraw replaces the old colour.
        graphics::compose(engine, cell);
        graphics::copyToTruecolour(engine.graphics.scene, x, y, font.width, font.height, engine.screenSurface, x,
                                     y);
      }
      engine.glyphs.drawCell(first, second, x, y, text::textColourOf(colour), shadow, engine.screenSurface, &layers);
      graphics::paintWindowRect(engine, {cell.left, cell.top, cell.right + 1, cell.bottom + 1});
    }
    if (text.vertical) y = base::wrap32(static_cast<int64_t>(y) + font.pitchY);
    else x = base::wrap32(static_cast<int64_t>(x) + font.pitchX);
    ++count;
    widest = std::max(widest, std::min(++drawnOnLine, text.charsPerLine));
    if (menu) continue;
    // With 20 characters per line, a run of 0 breaks after the 20th character and a run of 2
    // already after the 18th.
    if (static_cast<int64_t>(count) + static_cast<int64_t>(text::kinsokuRunAfter(string, at)) >= text.charsPerLine) {
      ++currentLine;
      count = 0;
      drawnOnLine = 0;
      // Vertical lines follow each other from right to left.
      if (text.vertical) {
        x -= font.pitchX;
        y = text.textTop;
      } else {
        x = text.textLeft;
        y += font.pitchY;
      }
    }
  }
  if (count != 0) ++currentLine;
  if (!absoluteX) column = 0;
  if (!absoluteY) line = currentLine;
  return widest;
}

}  // namespace torvane::ui
