/*
 * Keeps the table of buttons a game defines and works on it: filling slots, finding the slot under
 * a point, drawing a slot lit or normal and naming it for speech. Callers build a ButtonSlot, for
 * sprites through spriteButton, and appendButton completes and stores it. buttonAt yields an index
 * that highlightButton and buttonName use without a range check, so its −1 must not reach them.
 * Action strings only change sprite records and mark them dirty; highlightButton shows the result,
 * while sheet buttons are copied straight to the screen surface.
 */
#include "ui/buttons.h"

#include "base/cp932.h"
#include "base/wrap.h"
#include "graphics/compose.h"
#include "graphics/draw.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "sound/players.h"
#include "script/error.h"
#include "ui/draw_string.h"

#include <algorithm>
#include <cctype>

namespace torvane::ui {

using base::sjis;

void checkButtonOverflow(const Engine& engine) {
  if (engine.ui.buttons.buttonCount >= kButtonCapacity)
    script::scriptError(sjis("ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"), sjis("エラー"));
}

// The corners are inclusive, as buttonAt expects: left 10 and width 100 give right 109. A width of
// 0 gives right = left − 1, which no point can hit.
void setButtonCorners(ButtonSlot& slot) {
  // Far-off rectangles wrap as 32-bit arithmetic does instead of overflowing.
  slot.right = base::wrap32(int64_t{slot.left} + slot.width - 1);
  slot.bottom = base::wrap32(int64_t{slot.top} + slot.height - 1);
}

void appendButton(Engine& engine, ButtonSlot slot) {
  ButtonState& buttons = engine.ui.buttons;
  // Has to come before the write, since buttonCount is the index written to.
  checkButtonOverflow(engine);
  setButtonCorners(slot);
  buttons.slots[static_cast<size_t>(buttons.buttonCount)] = std::move(slot);
  ++buttons.buttonCount;
  // Filling the last slot is already an error: with a capacity of 512 the 512th button is stored
  // and then reported here.
  checkButtonOverflow(engine);
}

// The rectangle is a snapshot, so a sprite moved later leaves its button where it was. If there is
// no such sprite the rectangle keeps the slot's default values.
ButtonSlot spriteButton(Engine& engine, int sprite, int number, ButtonKind kind) {
  ButtonSlot slot;
  slot.number = number;
  if (const graphics::SpriteSlot* record = graphics::spriteAt(engine, sprite)) {
    slot.left = record->x;
    slot.top = record->y;
    slot.width = graphics::cell_width(record->surface);
    slot.height = record->surface.height;
  }
  slot.sourceX = 0;
  // A negative sourceY marks a sprite-based slot and carries both kind and sprite: sprite 5
  // becomes −6 as a Sprite button and −1005 as an Extended one.
  slot.sourceY = kind == ButtonKind::Extended ? -1000 - sprite : -1 - sprite;
  return slot;
}

namespace {

// Reads an action string from left to right and carries out each command as soon as it is read, so
// commands before a malformed one have already taken effect. "C5P3,1" hides sprite 5, then shows
// cell 1 of sprite 3. Only a reference to the string is kept, so it must outlive the reader.
class ActionReader {
 public:
  ActionReader(Engine& engine, const std::string& action) : engine_(engine), action_(action) {}

  void run() {
    while (at_ < action_.size()) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(action_[at_])));
      // Blanks are skipped between commands only. In "P 3" the number after P reads as 0, and the
      // 3 is then taken for a command letter and fails.
      if (letter == ' ' || letter == '\t') {
        ++at_;
        continue;
      }
      ++at_;
      switch (letter) {
        case 'C':
          hide(readNumber());
          break;
        case 'P':
          showCell();
          break;
        case 'M':
          move();
          break;
        case 'S':
          sound();
          break;
        default:
          fail();
      }
    }
  }

 private:
  [[noreturn]] void fail() const {
    script::scriptError(sjis("拡張ボタン指定が間違っています：") + action_, sjis("エラー"));
  }

  // Takes digits only, no sign, and gives 0 without moving on if there are none. Stopping at the
  // 19th digit keeps std::stoll within 64 bits, so it cannot throw.
  int readNumber() {
    std::string digits;
    while (at_ < action_.size() && action_[at_] >= '0' && action_[at_] <= '9') {
      digits += action_[at_++];
      if (digits.size() >= 19) script::scriptError(sjis("数字が長すぎます。:") + digits, sjis("構文エラー"));
    }
    return digits.empty() ? 0 : static_cast<int>(std::stoll(digits));
  }

  // Moves on only when the character matches. That makes the cell in "P5C3" optional: no comma
  // follows the 5, so cell 0 is used and C starts the next command.
  bool next(char expected) {
    if (at_ < action_.size() && action_[at_] == expected) {
      ++at_;
      return true;
    }
    return false;
  }

  // A record without a name counts as no sprite. The commands then do nothing, but their numbers
  // have been read, so the string goes on correctly.
  graphics::SpriteSlot* named(int number) {
    graphics::SpriteSlot* sprite = graphics::spriteAt(engine_, number);
    return sprite && !sprite->name.empty() ? sprite : nullptr;
  }

  void hide(int number) {
    graphics::SpriteSlot* sprite = named(number);
    if (!sprite || sprite->visible == 0) return;
    sprite->visible = 0;
    graphics::dirty_add_sprite(engine_, number);
  }

  void showCell() {
    const int number = readNumber();
    const int cell = next(',') ? readNumber() : 0;
    graphics::SpriteSlot* sprite = named(number);
    if (!sprite) return;
    // A cell past the image's last one is kept to the cells it has.
    const int kept = std::clamp(cell, 0, std::max(sprite->surface.cell_count - 1, 0));
    // Nothing would change on screen, so no area is marked for redrawing.
    if (sprite->visible != 0 && sprite->surface.cell == kept) return;
    sprite->surface.cell = kept;
    sprite->visible = 1;
    graphics::dirty_add_sprite(engine_, number);
  }

  void move() {
    const int number = readNumber();
    // Whatever single character stands between the numbers is skipped unchecked. Numbers missing
    // at the end of the string read as 0.
    if (at_ < action_.size()) ++at_;
    const int x = readNumber();
    if (at_ < action_.size()) ++at_;
    const int y = readNumber();
    graphics::SpriteSlot* sprite = named(number);
    if (!sprite) return;
    sprite->visible = 1;
    // Marked before and after the move, so that the old place is repainted as well as the new one.
    graphics::dirty_add_sprite(engine_, number);
    sprite->x = x;
    sprite->y = y;
    graphics::dirty_add_sprite(engine_, number);
  }

  void sound() {
    const int channel = readNumber();
    if (!next(',') || !next('(')) fail();
    // The name ends at the first closing parenthesis, so it cannot contain one itself; more than
    // 255 bytes is an error.
    const size_t close = action_.find(')', at_);
    if (close == std::string::npos || close - at_ > 255) fail();
    sound::playOnChannel(engine_, channel, action_.substr(at_, close - at_), false);
    at_ = close + 1;
  }

  Engine& engine_;
  const std::string& action_;
  size_t at_ = 0;
};

// Unlike the action commands this neither clamps the cell nor asks for a name, and it makes a
// hidden sprite visible. The caller has to call show_dirty.
void setSpriteCell(Engine& engine, int number, int cell) {
  graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
  if (!sprite) return;
  sprite->surface.cell = cell;
  sprite->visible = 1;
  graphics::dirty_add_sprite(engine, number);
}

// The part of the sheet rectangle that lies inside the ButtonSheet, and where it goes.
void copySheetRect(Engine& engine, const ButtonSlot& slot) {
  const graphics::Surface& sheet = engine.graphics.buttonSheet;
  if (!sheet.hasImage()) return;
  // Cut to the sheet's right and bottom edges: 100 pixels from sourceX 600 on a 640-wide sheet
  // leave 40. A start beyond the edge leaves nothing to copy.
  const int width = std::min(slot.width, sheet.width - slot.sourceX);
  const int height = std::min(slot.height, sheet.height - slot.sourceY);
  if (width <= 0 || height <= 0) return;
  graphics::copyToTruecolour(sheet, slot.sourceX, slot.sourceY, width, height, engine.screenSurface, slot.left,
                               slot.top);
}

}  // namespace

void runActionString(Engine& engine, const std::string& action) { ActionReader(engine, action).run(); }

bool pixelIsTransparent(const graphics::Surface& surface, int x, int y) {
  if (!surface.hasImage()) return false;
  const bool trueColour = surface.bitsPerPixel == 24 && surface.palette_size == 0;
  const bool paletted = surface.bitsPerPixel == 8 && surface.palette_size == 256;
  // Formats that cannot be tested count as opaque, so the button's whole rectangle stays
  // clickable.
  if (!trueColour && !paletted) return false;
  if (surface.trans_mode == graphics::kCopy) return false;
  const int slot = graphics::slotWidth(surface);
  if (y < 0 || y >= surface.height) return false;
  // Rows are stored bottom-up: in a surface 100 high, y 0 is row 99.
  const int row = surface.height - 1 - y;
  auto pixelAt = [&](int column, int atRow) -> const uint8_t* {
    return surface.pixels.data() + static_cast<size_t>(atRow) * surface.stride +
           static_cast<size_t>(column) * (trueColour ? 3 : 1);
  };
  if (surface.trans_mode == graphics::kAlphaMask) {
    // The mask fills the right half of each cell's slot. With slots 200 wide, cell 1 and x 10 the
    // column is 200 + 100 + 10 = 310. Mask values above 240 count as transparent.
    const int column = surface.cell * slot + slot / 2 + x;
    if (x < 0 || column < 0 || column >= surface.width) return false;
    return pixelAt(column, row)[0] > 240;
  }
  const int column = surface.cell * slot + x;
  if (x < 0 || column < 0 || column >= surface.width) return false;
  const uint8_t* pixel = pixelAt(column, row);
  if (surface.trans_mode == graphics::kExplicitKey) {
    if (paletted) return pixel[0] == surface.key_index;
    return pixel[0] == surface.key_blue && pixel[1] == surface.key_green && pixel[2] == surface.key_red;
  }
  // The key colour is the image's own top corner pixel, right or left by mode; height − 1 is the
  // top row because of the bottom-up storage.
  const uint8_t* key = pixelAt(surface.trans_mode == graphics::kTopRightKey ? surface.width - 1 : 0, surface.height - 1);
  return trueColour ? std::equal(pixel, pixel + 3, key) : pixel[0] == key[0];
}

// The loop doesn't stop at a hit, so where buttons overlap the one defined last wins.
int buttonAt(Engine& engine, int x, int y) {
  const ButtonState& buttons = engine.ui.buttons;
  int hit = -1;
  for (int i = 0; i < buttons.buttonCount; ++i) {
    const ButtonSlot& slot = buttons.slots[static_cast<size_t>(i)];
    // Buttons numbered up to and including maskNumber are left out; at −1 button 0 can still be
    // hit.
    if (slot.number <= buttons.settings.maskNumber) continue;
    if (x < slot.left || x > slot.right || y < slot.top || y > slot.bottom) continue;
    if (slot.sourceY < 0 && buttons.settings.transparentHit) {
      const graphics::SpriteSlot* sprite = graphics::spriteAt(engine, slot.sprite());
      // A transparent pixel passes the point through, so an earlier button beneath keeps the hit.
      if (sprite && pixelIsTransparent(sprite->surface, x - slot.left, y - slot.top)) continue;
    }
    hit = i;
  }
  return hit;
}

void highlightButton(Engine& engine, int index, bool on) {
  const ButtonSlot& slot = engine.ui.buttons.slots[static_cast<size_t>(index)];
  switch (slot.kind()) {
    case ButtonKind::Extended: {
      // A single-cell sprite keeps its cell while highlighted.
      const graphics::SpriteSlot* sprite = graphics::spriteAt(engine, slot.sprite());
      const int cell = !on ? 0 : sprite && sprite->surface.cell_count > 1 ? 1 : sprite ? sprite->surface.cell : 0;
      setSpriteCell(engine, slot.sprite(), cell);
      // The default string runs for both states and before the button's own, so it can undo what
      // the previously lit button's string changed.
      runActionString(engine, engine.ui.buttons.settings.defaultActionString);
      if (on) runActionString(engine, slot.actionString);
      graphics::show_dirty(engine);
      break;
    }
    case ButtonKind::Sprite:
      setSpriteCell(engine, slot.sprite(), on ? 1 : 0);
      graphics::show_dirty(engine);
      break;
    case ButtonKind::ChoiceText: {
      const std::vector<std::string>& texts = engine.ui.choices.customTexts;
      const size_t choice = static_cast<size_t>(slot.choice());
      // The slot stores only a choice number, and the list may since have become shorter.
      if (choice >= texts.size()) break;
      // Negative positions tell drawString these are pixels, not text columns and lines: left 120
      // is passed as −120.
      int column = -slot.left, line = -slot.top;
      drawString(engine, texts[choice], column, line,
                 on ? engine.ui.choices.selectOnColour : engine.ui.choices.selectOffColour);
      break;
    }
    case ButtonKind::Sheet:
      if (on) copySheetRect(engine, slot);
      else
        graphics::copyToTruecolour(engine.graphics.scene, slot.left, slot.top, slot.width, slot.height,
                                     engine.screenSurface, slot.left, slot.top);
      graphics::paintWindowRect(engine, {slot.left, slot.top, slot.right, slot.bottom});
      break;
  }
}

// A choice number beyond the stored texts, or a sprite that shows no string, falls through to the
// numbered name.
std::string buttonName(Engine& engine, int index) {
  const ButtonSlot& slot = engine.ui.buttons.slots[static_cast<size_t>(index)];
  const ButtonKind kind = slot.kind();
  if (kind == ButtonKind::ChoiceText) {
    const std::vector<std::string>& texts = engine.ui.choices.customTexts;
    if (static_cast<size_t>(slot.choice()) < texts.size()) return texts[static_cast<size_t>(slot.choice())];
  }
  if (kind == ButtonKind::Sprite || kind == ButtonKind::Extended) {
    const graphics::SpriteSlot* sprite = graphics::spriteAt(engine, slot.sprite());
    if (sprite && sprite->surface.is_text) {
      const graphics::ImageTag tag = graphics::parseImageTag(sprite->surface.spec);
      if (tag.stringSprite) return graphics::stringSpriteText(engine, *tag.stringSprite);
    }
  }
  return sjis("ボタン") + std::to_string(slot.number);
}

// The two saved fields must be copied out before the assignment wipes them. The key switches in
// the settings go back to their defaults, so getpage or getenter has to be given again afterwards;
// getfunction's switch lives in the host state and stays.
void resetButtonWaitSettings(ButtonWaitSettings& settings) {
  const bool noWindowErase = settings.noWindowErase;
  const bool timeoutWaitsVoice = settings.timeoutWaitsVoice;
  settings = {};
  settings.noWindowErase = noWindowErase;
  settings.timeoutWaitsVoice = timeoutWaitsVoice;
  settings.maskNumber = -1;
  settings.hoverReturnMin = -1;
  settings.hoverReturnMax = -1;
  settings.timeoutMs = -1;
}

// Sets just these values; defined buttons and the other wait settings are left as they are.
void setButtonGameStartValues(Engine& engine) {
  engine.ui.buttons.settings.timeoutMs = -1;
  engine.ui.buttons.sheetName.clear();
  engine.ui.menu.rightClickEnabled = 1;
}

}  // namespace torvane::ui
