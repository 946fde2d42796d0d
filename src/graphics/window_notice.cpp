/*
 * Draws one line of Shift-JIS text into a grey box kept in the engine's graphics state, with its
 * place on the window and the time it ends. Showing and ending both change `shown` first and then
 * repaint the box's rectangle, because `layWindowNotice` goes by that flag when it copies the box
 * over a picture. The box is rendered once per notice, so laying it is only a row copy.
 */
#include "graphics/window_notice.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "graphics/glyph_text.h"
#include "graphics/screen.h"

#include <algorithm>
#include <cstring>

namespace torvane::graphics {

namespace {

constexpr int kCharacterWidth = 10;  // a double-byte character is two of them
constexpr int kTextHeight = 20;
constexpr int kPadding = 8;
constexpr int kMargin = 8;
constexpr uint8_t kBoxShade = 40;

// The right and bottom edges are inclusive: a 116 by 36 box at (516, 8) gives 516, 8, 631, 43.
ClipRect areaOf(const WindowNotice& notice) {
  return {notice.x, notice.y, notice.x + notice.image.width - 1, notice.y + notice.image.height - 1};
}

}  // namespace

void showWindowNotice(Engine& engine, std::string_view text, uint32_t endsAt) {
  WindowNotice& notice = engine.graphics.notice;
  if (notice.shown) {
    // The old box must go first: a shorter text makes a narrower box at the right edge, and the
    // left part of the old one would stay.
    notice.shown = false;
    paintWindowRect(engine, areaOf(notice));
  }
  // One byte is one column, since a double-byte character is two columns wide: 10 bytes give 10 *
  // 10 + 16 = 116 pixels.
  const int width = static_cast<int>(text.size()) * kCharacterWidth + 2 * kPadding;
  const int height = kTextHeight + 2 * kPadding;
  create_blank(notice.image, width, height, 24);
  // A text too long for `create_blank` leaves no image, and `shown` stays false.
  if (!notice.image.hasImage()) return;
  fill(notice.image, kBoxShade, kBoxShade, kBoxShade);
  CellFont& font = engine.overlayGlyphs;
  font.chooseFixedFont(base::sjis("ＭＳ ゴシック"), kCharacterWidth, kTextHeight, false);
  forEachTextPixel(font, text, kCharacterWidth, [&](int column, int row, uint8_t coverage) {
    const int x = kPadding + column, y = kPadding + row;
    if (x >= width || y >= height) return;
    uint8_t* pixel = notice.image.rowFromTop(y) + x * 3;
    // Blends from the box shade to white: coverage 0 gives 40, 128 gives 147 and 255 gives 255.
    const uint8_t value = static_cast<uint8_t>(kBoxShade + (255 - kBoxShade) * coverage / 255);
    std::memset(pixel, value, 3);
  });
  // A box wider than the screen starts at 0 and loses its right end in `layWindowNotice`.
  notice.x = std::max(0, engine.script.screenWidth - width - kMargin);
  notice.y = kMargin;
  notice.endsAt = endsAt;
  notice.shown = true;
  paintWindowRect(engine, areaOf(notice));
}

void endWindowNoticeIfDue(Engine& engine) {
  WindowNotice& notice = engine.graphics.notice;
  // The signed difference keeps working when the millisecond counter wraps: `endsAt` 100 seen at
  // 0xFFFFFFF0 gives -116, not yet due.
  if (!notice.shown || static_cast<int32_t>(engine.platform.milliseconds() - notice.endsAt) < 0) return;
  notice.shown = false;
  paintWindowRect(engine, areaOf(notice));
}

void layWindowNotice(const WindowNotice& notice, Surface& shown, std::optional<ClipRect>& changed) {
  if (!notice.shown || !notice.image.hasImage() || shown.bitsPerPixel != 24) return;
  // Only right and bottom need clipping, as `showWindowNotice` never sets a negative position.
  const int right = std::min(notice.x + notice.image.width, shown.width);
  const int bottom = std::min(notice.y + notice.image.height, shown.height);
  if (right <= notice.x || bottom <= notice.y) return;
  for (int y = notice.y; y < bottom; ++y)
    std::memcpy(shown.rowFromTop(y) + notice.x * 3, notice.image.rowFromTop(y - notice.y),
                static_cast<size_t>(right - notice.x) * 3);
  if (!changed) return;
  changed->left = std::min(changed->left, notice.x);
  changed->top = std::min(changed->top, notice.y);
  changed->right = std::max(changed->right, right - 1);
  changed->bottom = std::max(changed->bottom, bottom - 1);
}

}  // namespace torvane::graphics
