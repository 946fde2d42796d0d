// The lookback screen: earlier pages of the log shown again inside the text window, one page at
// a time, paged with its two buttons, the wheel and the arrow and page keys.

#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/window_layer.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "text/dash_join.h"
#include "text/display.h"
#include "text/text_log.h"
#include "sound/players.h"

#include <algorithm>
#include <array>
#include <string>

namespace torvane::text {

using platform::MessageKind;

namespace {

// In milliseconds, so a held key turns at most eight pages a second.
constexpr uint32_t kKeyRepeat = 125;

enum class Button { None, Older, Newer };

bool overlaps(const graphics::ClipRect& a, const graphics::ClipRect& b) {
  // Edges belong to the rectangles: a right edge of 99 meets a left edge of 99, but not one of
  // 100.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

graphics::ClipRect clampedToScreen(const graphics::ClipRect& rect, const Engine& engine) {
  // The right and bottom edges are inclusive, so a screen 640 wide limits the right to 639.
  return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, engine.script.screenWidth - 1),
          std::min(rect.bottom, engine.script.screenHeight - 1)};
}

// A button image drawn over the screen, with the screen it covers kept to put back.
struct DrawnButton {
  graphics::Surface saved;
  int x = 0;
  int y = 0;
  // The saved pixels may be put back only while this is true.
  bool shown = false;
};

// Shows one page at a time, with page 1 the newest and higher numbers older. show draws a page,
// handleTurn answers one round of input and may call show again through turnTo, and close restores
// the normal window.
class LookbackScreen {
 public:
  // Members are initialised in the order they are declared: window_ reads text_, and clip_ reads
  // window_, so those declarations must keep their order.
  explicit LookbackScreen(Engine& engine)
      : engine_(engine), log_(engine.log), text_(engine.text),
        window_{text_.windowLeft, text_.windowTop, text_.windowRight, text_.windowBottom},
        shadow_(GlyphShadow::from(text_.shadow, text_.shadowOffsetSet, text_.shadowDX, text_.shadowDY)),
        clip_(clampedToScreen(window_, engine)) {}

  // Step 3: the window shown empty, the page's text, then the buttons.
  void show(int page, bool first) {
    page_ = page;
    if (first) graphics::eraseWindow(engine_);
    engine_.graphics.display.layerVisible = true;
    // Otherwise drawButtons would start by putting pixels of the previous page back over the new
    // one.
    forgetButtons();
    graphics::compose(engine_);
    const graphics::EffectSlot& effect = engine_.graphics.effects.windowEffect;
    graphics::ClipRect shown{window_.left, window_.top, window_.right + 2,
                             window_.bottom + 2};
    if (first) graphics::run_effect(engine_, effect.kind, effect.duration, effect.image, shown);
    else graphics::showInstantly(engine_, shown);
    const std::string& face = text_.faceName.empty() ? engine_.fonts.defaultTextFace : text_.faceName;
    // The renderer is shared with the rest of the engine, so the text window's font is chosen
    // again for each page.
    engine_.glyphs.makeGlyphFont(face, text_.fontWidth, text_.fontHeight, text_.bold, text_.vertical);
    // The hovered button is found again from the pointer itself: the last input may have been
    // a wheel turn or a key, whose message carries no position.
    if (!engine_.text.noMouseNudge) loop::postPointerMove(engine_);
    // Dereferenced without a test, so the page must lie between 1 and the page count. lookback
    // turns away an empty log, and the callers of turnTo check the range.
    drawPage(*pageText(engine_, page));
    // Comes after the text, because the pixels saved under the buttons must include it.
    drawButtons();
  }

  // Step 4: gives false when the screen is to close.
  bool handleTurn() {
    host::HostState& host = engine_.host;
    // With no page key repeating there is no deadline, and the turn waits for a message. A false
    // result leads past the message checks to the held keys.
    const bool pumped = loop::pumpOneUntil(engine_, nextKeyRepeat());
    if (pumped && host.lastMessage == MessageKind::MouseMove) {
      Button now = buttonUnderPointer();
      // Redrawn only when the pointer enters or leaves a button, not at each move.
      if (now != hovered_) {
        hovered_ = now;
        drawButtons();
      }
    }
    if (pumped && host.lastMessage == MessageKind::MouseWheel) {
      // Turning up on the oldest page plays the sound and draws that page again; turning down on
      // the newest closes the screen. The page keys do the same.
      return host.lastWheelDelta > 0 ? turnTo(olderExists() ? page_ + 1 : page_) : newerOrClose();
    }
    if (std::optional<bool> keyed = pageKeys()) return *keyed;
    if (host.clickFlag) {
      // Cleared before acting, so the next turn does not answer the same click again.
      host.clickFlag = false;
      Button clicked = buttonUnderPointer();
      if (clicked == Button::Older && olderExists()) return turnTo(page_ + 1);
      if (clicked == Button::Newer && page_ > 1) return turnTo(page_ - 1);
      // A click anywhere but on a usable button closes the screen.
      return false;
    }
    if (host.rightClickFlag || engine_.platform.isKeyHeld(platform::key::Escape)) {
      // Waits for Escape to be released, so the press that closes this screen is not still held
      // for what follows. A reset ends the wait early.
      while (engine_.platform.isKeyHeld(platform::key::Escape) && !engine_.script.resetRequested)
        loop::pumpOneUntil(engine_, std::nullopt);
      host.rightClickFlag = false;
      return false;
    }
    return true;
  }

  // Step 5.
  void close() {
    forgetButtons();
    // Has to precede compose below, which is to draw the window with its text again.
    log_.textHiddenForLookback = false;
    graphics::eraseWindow(engine_);
    engine_.graphics.display.layerVisible = true;
    if (log_.buttonSprites) {
      for (int number : {log_.buttonSprites->older, log_.buttonSprites->newer}) setSpriteShown(number, false, 0);
    }
    graphics::compose(engine_);
    const graphics::EffectSlot& effect = engine_.graphics.effects.windowEffect;
    graphics::run_effect(engine_, effect.kind, effect.duration, effect.image);
  }

 private:
  // With 3 pages, page 2 has an older one and page 3 has none.
  bool olderExists() const { return page_ + 1 <= log_.pageCount(); }

  bool newerOrClose() { return page_ > 1 ? turnTo(page_ - 1) : false; }

  bool turnTo(int page) {
    sound::playSystemSound(engine_, log_.lookbackVoice);
    show(page, false);
    return true;
  }

  // While a page key is held, when it repeats.
  std::optional<uint32_t> nextKeyRepeat() {
    if (!repeating_) return std::nullopt;
    platform::Platform& platform = engine_.platform;
    const bool held = platform.isKeyHeld(platform::key::PageDown) || platform.isKeyHeld(platform::key::Down) ||
                      platform.isKeyHeld(platform::key::PageUp) || platform.isKeyHeld(platform::key::Up);
    if (!held) return std::nullopt;
    // A point on the platform's millisecond clock, not a length of time.
    return lastRepeat_ + kKeyRepeat;
  }

  // Page Down and Down go to newer pages, Page Up and Up to older ones, repeating while held.
  std::optional<bool> pageKeys() {
    platform::Platform& platform = engine_.platform;
    const bool newer = platform.isKeyHeld(platform::key::PageDown) || platform.isKeyHeld(platform::key::Down);
    const bool older = platform.isKeyHeld(platform::key::PageUp) || platform.isKeyHeld(platform::key::Up);
    if (!newer && !older) {
      // Letting go ends the repeat, so the next press acts at once.
      repeating_ = false;
      return std::nullopt;
    }
    const uint32_t now = platform.milliseconds();
    // A key pressed at 1000 acts then and next at 1125. The unsigned difference stays right when
    // the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    if (repeating_ && now - lastRepeat_ < kKeyRepeat) return std::nullopt;
    repeating_ = true;
    lastRepeat_ = now;
    // Newer wins when keys of both directions are held.
    if (newer) return newerOrClose();
    return turnTo(olderExists() ? page_ + 1 : page_);
  }

  void drawPage(const std::string& text) {
    // Vertical text starts at the rightmost column: a left edge of 10, a pitch of 26 and 10
    // characters give 10 + 26 * 9 = 244. With ruby on and a font width of 24 the start moves 2 to
    // the left.
    const int startX = text_.vertical ? text_.textLeft + text_.pitchX * (text_.charsPerLine - 1) +
                                              (text_.rubyOn ? text_.fontWidth - text_.pitchX : 0)
                                        : text_.textLeft;
    // Ruby needs room above the first line: a pitch of 36 with a height of 24 starts the text 12
    // lower.
    const int startY = text_.textTop + (!text_.vertical && text_.rubyOn ? text_.pitchY - text_.fontHeight : 0);
    int x = startX, y = startY;
    size_t i = 0;
    while (i < text.size()) {
      unsigned char byte = static_cast<unsigned char>(text[i]);
      if (byte == '\n') {
        if (text_.vertical) {
          x -= text_.pitchX;
          y = text_.textTop;
        } else {
          x = startX;
          y += text_.pitchY;
        }
        ++i;
        continue;
      }
      // A whole group moves i, x and y past itself. A bracket without one is drawn as the first
      // byte of an ordinary cell.
      if (byte == '(' && drawRubyGroup(text, i, x, y)) continue;
      // A lone last byte is paired with 0 rather than read past the end.
      unsigned char second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      // A dash joins to the left only if the cell before it was stretched towards it, and to the
      // right if the next cell is a joining dash. Vertical text never joins.
      const DashJoin join = dashJoinFor(!text_.vertical && isJoiningDash(byte, second), dashJoinsNext_,
                                        joiningDashAt(text, i + 2), text_.pitchX - text_.fontWidth);
      drawOneCell(byte, second, x, y, join);
      i += 2;
    }
  }

  void advance(int& x, int& y) const {
    if (text_.vertical) y += text_.pitchY;
    else x += text_.pitchX;
  }

  void drawOneCell(unsigned char first, unsigned char second, int& x, int& y, DashJoin join = {}) {
    // Set for every cell, drawn or not. Ruby base cells pass no join and so end a run of dashes.
    dashJoinsNext_ = join.right;
    graphics::ClipRect cell{x, y, x + text_.fontWidth - 1, y + text_.fontHeight - 1};
    // Cells outside the visible window are skipped but still move the position, which keeps the
    // layout of the rest.
    if (overlaps(cell, clip_)) {
      // No layers are passed, so the page is not recorded among the window's own text.
      engine_.glyphs.drawCell(first, second, x, y, log_.lookbackColour, shadow_, engine_.screenSurface, nullptr, join);
      // A joined dash also fills the gap before the next cell, and that gap has to reach the
      // window too.
      const int reach = cell.right + 1 + (join.right ? join.rightGap : 0);
      graphics::paintWindowRect(engine_, {cell.left, cell.top, reach, cell.bottom + 1});
    }
    advance(x, y);
  }

  // "(base/reading)" placed as the page placed it: a reading longer than its base moves the
  // base and what follows by half the difference each. False when the group is not whole.
  bool drawRubyGroup(const std::string& text, size_t& i, int& x, int& y) {
    // Searching bytes is enough here: the second byte of a Shift-JIS character is at least 0x40,
    // so it cannot be "/" or ")".
    size_t slash = text.find('/', i + 1);
    size_t end = slash == std::string::npos ? slash : text.find(')', slash + 1);
    if (end == std::string::npos) return false;
    // The reading starts at the group's own origin, so it is kept before the base is shifted.
    const int groupX = x, groupY = y;
    // Two bytes make one unit: with "(" at 0 and "/" at 5, the base is 4 bytes, or 2 units.
    const int baseUnits = static_cast<int>((slash - i - 1) / 2);
    const int readingUnits = static_cast<int>((end - slash - 1) / 2);
    const RubyGroupLayout layout = rubyGroupLayout(text_, baseUnits, readingUnits);
    auto moveOn = [&] { (text_.vertical ? y : x) += layout.extra / 2; };
    moveOn();
    for (size_t at = i + 1; at + 1 < slash; at += 2)
      drawOneCell(static_cast<unsigned char>(text[at]), static_cast<unsigned char>(text[at + 1]), x, y);
    moveOn();
    GlyphRect strip = engine_.glyphs.drawRuby(groupX, groupY, std::string_view(text).substr(slash + 1, end - slash - 1),
                                              layout.span, log_.lookbackColour, text_.ruby,
                                              shadow_.rule != ShadowRule::None, engine_.screenSurface, nullptr);
    // The strip is empty when no cell of the reading touched the screen.
    if (strip.width > 0 && strip.height > 0)
      graphics::paintWindowRect(engine_, {strip.left, strip.top, strip.left + strip.width - 1,
                                          strip.top + strip.height - 1});
    i = end + 1;
    return true;
  }

  const graphics::Surface& buttonImage(Button button, bool highlighted) const {
    if (button == Button::Older) return log_.buttonImages[highlighted ? kOlderHighlighted : kOlderNormal];
    return log_.buttonImages[highlighted ? kNewerHighlighted : kNewerNormal];
  }

  // Where a button stands: a sprite's own place and cell, or the window's corner.
  std::optional<graphics::ClipRect> buttonRect(Button button) const {
    // A button with no page to go to has no rectangle, so it is neither drawn nor found under the
    // pointer.
    if (button == Button::Older && !olderExists()) return std::nullopt;
    if (button == Button::Newer && page_ <= 1) return std::nullopt;
    if (log_.buttonSprites) {
      int number = button == Button::Older ? log_.buttonSprites->older : log_.buttonSprites->newer;
      const graphics::SpriteSlot* sprite = graphics::spriteAt(const_cast<Engine&>(engine_), number);
      if (!sprite) return std::nullopt;
      return graphics::ClipRect{sprite->x, sprite->y, sprite->x + graphics::cell_width(sprite->surface) - 1,
                                sprite->y + sprite->surface.height - 1};
    }
    const graphics::Surface& image = buttonImage(button, false);
    int width = graphics::cell_width(image), height = image.height;
    int x = window_.right - width;
    int y = button == Button::Older ? window_.top : window_.bottom - height;
    // Right and bottom lie one past the image here, unlike the sprite's inclusive corners, and
    // contains compares each kind in its own way. An image at 600 and 24 wide answers from 601 to
    // 623.
    return graphics::ClipRect{x, y, x + width, y + height};
  }

  bool contains(const graphics::ClipRect& rect, int x, int y) const {
    if (log_.buttonSprites) return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
    return x > rect.left && x < rect.right && y > rect.top && y < rect.bottom;  // strictly inside
  }

  Button buttonUnderPointer() const {
    const int x = engine_.host.clickX, y = engine_.host.clickY;
    for (Button button : {Button::Older, Button::Newer})
      if (std::optional<graphics::ClipRect> rect = buttonRect(button); rect && contains(*rect, x, y)) return button;
    return Button::None;
  }

  void setSpriteShown(int number, bool shown, int cell) {
    graphics::SpriteSlot* sprite = graphics::spriteAt(engine_, number);
    if (!sprite) return;
    sprite->visible = shown ? 1 : 0;
    // A sprite with a single cell stays on cell 0 when hovered.
    sprite->surface.cell = std::min(cell, std::max(sprite->surface.cell_count - 1, 0));
    graphics::dirty_add_sprite(engine_, number);
  }

  void drawButtons() {
    if (log_.buttonSprites) {
      setSpriteShown(log_.buttonSprites->older, olderExists(), hovered_ == Button::Older ? 1 : 0);
      setSpriteShown(log_.buttonSprites->newer, page_ > 1, hovered_ == Button::Newer ? 1 : 0);
      graphics::show_dirty(engine_);
      return;
    }
    // Must come before the saving below, or the old button image would be saved as if it were part
    // of the page.
    putButtonsBack();
    for (Button button : {Button::Older, Button::Newer}) {
      std::optional<graphics::ClipRect> rect = buttonRect(button);
      if (!rect) continue;
      DrawnButton& drawn = drawn_[button == Button::Older ? 0 : 1];
      graphics::Surface image = buttonImage(button, hovered_ == button);
      int width = graphics::cell_width(image), height = image.height;
      // An image without size still gets a surface of at least one pixel.
      graphics::create_blank(drawn.saved, std::max(width, 1), std::max(height, 1), 24);
      if (!drawn.saved.hasImage()) continue;
      drawn.x = rect->left;
      drawn.y = rect->top;
      // Saved before the button is drawn over the same place.
      graphics::copyToTruecolour(engine_.screenSurface, drawn.x, drawn.y, width, height, drawn.saved, 0, 0);
      drawn.shown = true;
      graphics::draw_sprite(image, engine_.screenSurface, std::nullopt, drawn.x, drawn.y);
      graphics::paintWindowRect(engine_, {drawn.x, drawn.y, drawn.x + width - 1, drawn.y + height - 1});
    }
  }

  void putButtonsBack() {
    for (DrawnButton& drawn : drawn_) {
      if (!drawn.shown) continue;
      const graphics::Surface& saved = drawn.saved;
      graphics::copyToTruecolour(saved, 0, 0, saved.width, saved.height, engine_.screenSurface, drawn.x, drawn.y);
      graphics::paintWindowRect(engine_, {drawn.x, drawn.y, drawn.x + saved.width - 1, drawn.y + saved.height - 1});
      drawn.shown = false;
    }
  }

  // A new page is drawn over a freshly composed window, so what the buttons covered is gone.
  void forgetButtons() {
    for (DrawnButton& drawn : drawn_) {
      drawn.shown = false;
      graphics::release(drawn.saved);
    }
  }

  Engine& engine_;
  TextLog& log_;
  const TextState& text_;
  graphics::ClipRect window_;  // the window rectangle, corners included
  GlyphShadow shadow_;
  graphics::ClipRect clip_;
  bool dashJoinsNext_ = false;  // the cell just drawn is a dash stretched to meet the next one
  int page_ = 1;
  Button hovered_ = Button::None;
  std::array<DrawnButton, 2> drawn_;
  bool repeating_ = false;
  uint32_t lastRepeat_ = 0;
};

}  // namespace

// Gives 1 when the player closed the screen, and 0 when the log was empty or a reset ended it.
int lookback(Engine& engine) {
  TextLog& log = engine.log;
  if (log.pageCount() == 0) {
    const std::string& invalid = engine.ui.choices.menuVoices.invalid;
    if (!invalid.empty()) sound::playSystemSound(engine, invalid);
    return 0;
  }
  // Set before the first page is composed; close clears it.
  log.textHiddenForLookback = true;
  LookbackScreen screen(engine);
  // The window effects of opening and closing are not the player's to answer.
  auto busy = [&](auto step) {
    loop::PlayerWait notWaiting(engine, false);
    step();
  };
  busy([&] { screen.show(1, true); });
  bool reset = false;
  {
    loop::PlayerWait playerWait(engine);
    // The reset is read before each turn, so no further input is handled once it is requested.
    while (!(reset = engine.script.resetRequested) && screen.handleTurn()) {
    }
  }
  // Runs after a reset as well, so the text and window settings are restored either way.
  busy([&] { screen.close(); });
  return reset ? 0 : 1;
}

}  // namespace torvane::text
