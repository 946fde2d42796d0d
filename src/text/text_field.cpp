/*
 * Lets the player edit a script's string variable in a box over the game picture. textfieldCommand
 * reads the arguments, copies the variable into a TextFieldEdit and repeats the wait until an
 * answer is accepted or a reset ends it. TextFieldEdit changes its text and caret from key and
 * character messages, while FieldView draws that state into an image of its own and copies it over
 * the window contents. editUntilConfirmed joins the two, redrawing when the text, the caret or the
 * blink phase has changed. The variable is written only once an answer is accepted.
 */
#include "text/text_field.h"

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "base/utf8.h"
#include "graphics/compose.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"
#include "text/glyph_renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace torvane::text {

namespace key = platform::key;

// The caret starts at the end. text_ is declared before caret_, so it has already taken over the
// string when its size is read here.
TextFieldEdit::TextFieldEdit(std::string text) : text_(std::move(text)), caret_(text_.size()) {}

size_t TextFieldEdit::nextBoundary(size_t offset) const {
  return offset >= text_.size() ? text_.size() : offset + base::characterLength(text_, offset);
}

// The offset must not exceed the text's size: nextBoundary stops at the size, so the walk would
// never reach a larger one.
size_t TextFieldEdit::previousBoundary(size_t offset) const {
  // Shift-JIS cannot be read backwards (a trail byte may look like a lead byte): walk forwards.
  size_t boundary = 0;
  // With characters of 1, 2 and 1 bytes and offset 3, next runs 1, 3 and the walk stops with
  // boundary at 1, the start of the two-byte character.
  for (size_t next = nextBoundary(0); next < offset; next = nextBoundary(next)) boundary = next;
  return offset == 0 ? 0 : boundary;
}

FieldOutcome TextFieldEdit::keyDown(int virtualKey) {
  switch (virtualKey) {
    case key::Tab: return FieldOutcome::ConfirmedByTab;
    case key::Return: return FieldOutcome::Confirmed;
    case key::Escape:
      // The first Escape empties the text and goes on editing; another one then finds it empty and
      // confirms the empty answer.
      if (text_.empty()) return FieldOutcome::Confirmed;
      text_.clear();
      caret_ = 0;
      break;
    case key::Back:
      if (caret_ > 0) {
        // The start is found before erasing, because the walk needs the character still in place;
        // the whole character goes, be it one byte or several.
        const size_t start = previousBoundary(caret_);
        text_.erase(start, caret_ - start);
        caret_ = start;
      }
      break;
    // At the end of the text nextBoundary returns the caret itself, so nothing is erased.
    case key::Delete: text_.erase(caret_, nextBoundary(caret_) - caret_); break;
    case key::Left: caret_ = previousBoundary(caret_); break;
    case key::Right: caret_ = nextBoundary(caret_); break;
    case key::Home: caret_ = 0; break;
    case key::End: caret_ = text_.size(); break;
    default: break;
  }
  return FieldOutcome::Editing;
}

// The number means different things by script encoding: from 0x80 up it is a code point in a UTF-8
// script, otherwise a single byte or a lead and trail pair.
void TextFieldEdit::typed(uint32_t character) {
  std::string bytes;
  if (base::scriptIsUtf8() && character >= 0x80) {
    base::appendUtf8(bytes, static_cast<char32_t>(character));
  } else if (character > 0xFF) {
    // The high byte is stored first: 0x82A0 becomes the bytes 0x82, 0xA0.
    bytes = {static_cast<char>(character >> 8), static_cast<char>(character & 0xFF)};
  } else if (character >= 0x20 && character != 0x7F) {
    bytes = std::string(1, static_cast<char>(character));
  } else {
    return;
  }
  // The caret moves past the inserted bytes, so the next character lands after this one and the
  // caret stays on a boundary.
  text_.insert(caret_, bytes);
  caret_ += bytes.size();
}

namespace {

// In bytes, and applied only to a confirmed answer; typing itself is not limited.
constexpr size_t kFieldTextCapacity = 255;
// Length of one phase: the caret is shown this long, then hidden this long.
constexpr uint32_t kCaretBlinkMilliseconds = 530;
constexpr uint32_t kTurnAfterPump = 1;
constexpr int kTextMargin = 1;

// The field as a child window sits over the game picture: it is drawn onto the window's
// picture only, never into the ScreenSurface, so that taking it away is one repaint.
class FieldView {
 public:
  FieldView(Engine& engine, graphics::ClipRect area, int fontWidth, int fontHeight)
      : engine_(engine), fontWidth_(std::max(fontWidth, 1)), fontHeight_(std::max(fontHeight, 1)) {
    // A script may put the box anywhere, partly or wholly off the screen: only the part on it is
    // drawn, and the platform hears of that part (an empty one at the nearest corner otherwise).
    const graphics::Surface& screen = engine.screenSurface;
    area_.left = std::clamp(area.left, 0, std::max(screen.width - 1, 0));
    area_.top = std::clamp(area.top, 0, std::max(screen.height - 1, 0));
    // Edges are inclusive: on a screen 640 wide, a box from 600 to 700 ends at 639 and is 40 wide.
    // The lower bound of -1 gives a box wholly to the left a width of 0.
    area_.right = std::clamp(area.right, -1, screen.width - 1);
    area_.bottom = std::clamp(area.bottom, -1, screen.height - 1);
    const int width = std::max(area_.right - area_.left + 1, 0);
    const int height = std::max(area_.bottom - area_.top + 1, 0);
    // Without an image, render and keepOnTop return at once, but keys and characters still edit
    // the text.
    if (width > 0 && height > 0) image_ = graphics::Surface::create24(width, height);
    // The font's width is the half-width advance; a full-width character takes two.
    renderer_.makeGlyphFont(base::sjis("ＭＳ ゴシック"), saturated(advanceOf(2)), fontHeight_, false, false);
    engine.platform.beginTextField(area_.left, area_.top, width, height);
  }

  // Runs on both ways out of the command, confirmed or reset, so each beginTextField is matched by
  // one endTextField. Copying is deleted for the same reason.
  ~FieldView() {
    engine_.platform.endTextField();
    if (image_.hasImage()) graphics::paintWindowRect(engine_, area_);
  }

  FieldView(const FieldView&) = delete;
  FieldView& operator=(const FieldView&) = delete;

  void render(const TextFieldEdit& edit, bool caretShown) {
    if (!image_.hasImage()) return;
    std::fill(image_.pixels.begin(), image_.pixels.end(), uint8_t{255});
    const std::string& text = edit.text();
    // Scrolled sideways just enough to keep the caret inside the box; worked out in 64 bits, so
    // that an absurd font scrolls instead of wrapping.
    const int64_t caretX = advanceUpTo(text, edit.caret());
    // The caret's range is the width less both margins and the caret's own column: 97 for a box
    // 100 wide. With the caret at 120 and no scroll yet, scroll_ becomes 23 and the caret is drawn
    // at 1 + 120 - 23 = 98.
    const int64_t room = std::max(image_.width - 2 * kTextMargin - 1, 0);
    scroll_ = std::clamp(scroll_, caretX - room, caretX);
    const int top = std::max((image_.height - fontHeight_) / 2, 0);
    int64_t x = kTextMargin - scroll_;
    for (size_t i = 0; i < text.size();) {
      const size_t bytes = base::characterLength(text, i);
      const bool fullWidth = isFullWidthAt(text, i);
      const int64_t width = advanceOf(fullWidth);
      // Characters wholly outside the image are not drawn, but the walk still adds their widths to
      // keep later ones in place.
      if (x + width > 0 && x < image_.width) {
        // A half-width character takes the left half of a cell drawn with a blank beside it.
        std::u32string characters{base::characterCodePoint(text, i)};
        if (!fullWidth) characters += U' ';
        renderer_.drawCharacters(characters, !fullWidth, saturated(x), top, TextColour{0, 0, 0}, GlyphShadow{}, image_,
                                 nullptr);
      }
      x += width;
      i += bytes;
    }
    if (caretShown) drawCaret(kTextMargin + caretX - scroll_, top);
  }

  // Puts the field back on the window when something was painted over it.
  void keepOnTop() {
    if (!image_.hasImage()) return;
    graphics::Surface& shown = engine_.graphics.windowContents;
    const graphics::Surface& screen = engine_.screenSurface;
    // The rows below are addressed with coordinates clamped to the screen surface, so a window
    // picture of another size is repainted first.
    if (shown.width != screen.width || shown.height != screen.height) graphics::paintWindow(engine_);
    const size_t rowBytes = static_cast<size_t>(image_.width) * 3;
    bool changed = false;
    for (int y = 0; y < image_.height; ++y) {
      uint8_t* target = shown.rowFromTop(area_.top + y) + area_.left * 3;
      const uint8_t* row = image_.rowFromTop(y);
      // Rows that still match are left alone. This runs on every turn of the wait, and the window
      // is shown again only if some row was overwritten.
      if (std::memcmp(target, row, rowBytes) == 0) continue;
      std::memcpy(target, row, rowBytes);
      changed = true;
    }
    if (changed) graphics::showWindowContents(engine_);
  }

 private:
  static int saturated(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

  // Full-width characters take two half-width advances.
  int64_t advanceOf(bool fullWidth) const { return fullWidth ? 2 * int64_t{fontWidth_} : fontWidth_; }

  static bool isFullWidthAt(const std::string& text, size_t at) {
    // In Shift-JIS the byte count decides, so a one-byte katakana is half-width; in UTF-8 the byte
    // count says nothing about width, and the code point is asked.
    if (!base::scriptIsUtf8()) return base::sjisCharacterLength(text, at) == 2;
    return !base::isHalfWidthCodePoint(base::characterCodePoint(text, at));
  }

  // The end must be a character boundary, as the caret is; otherwise the last character would be
  // counted whole.
  int64_t advanceUpTo(const std::string& text, size_t end) const {
    int64_t x = 0;
    for (size_t i = 0; i < end;) {
      x += advanceOf(isFullWidthAt(text, i));
      i += base::characterLength(text, i);
    }
    return x;
  }

  void drawCaret(int64_t x, int top) {
    // The caret is a single black column, cut off at the bottom of the image when the font is
    // taller than the box.
    if (x < 0 || x >= image_.width) return;
    const int bottom = std::min(top + fontHeight_, image_.height);
    for (int y = top; y < bottom; ++y) std::memset(image_.rowFromTop(y) + x * 3, 0, 3);
  }

  Engine& engine_;
  graphics::ClipRect area_;
  int fontWidth_;
  int fontHeight_;
  // Pixels of text hidden to the left; kept between renders, so the text moves only when the caret
  // would leave the box.
  int64_t scroll_ = 0;
  graphics::Surface image_;
  GlyphRenderer renderer_;
};

// Waits until the player confirms the field; false when a reset ends the wait first.
bool editUntilConfirmed(Engine& engine, FieldView& view, TextFieldEdit& edit) {
  FieldOutcome outcome = FieldOutcome::Editing;
  // Called with messages while the pump below runs; it writes to outcome by reference, which is
  // what ends the loop.
  const loop::KeyboardFocus focus = [&](const platform::Message& message) {
    if (message.kind == platform::MessageKind::KeyDown) outcome = edit.keyDown(message.virtualKey);
    if (message.kind == platform::MessageKind::Char) edit.typed(message.character);
  };
  const uint32_t start = engine.platform.milliseconds();
  std::string shownText;
  // No caret offset equals npos, so the first turn draws the field even when the text is empty.
  size_t shownCaret = std::string::npos;
  bool shownBlink = false;
  while (outcome == FieldOutcome::Editing) {
    if (engine.script.resetRequested) return false;
    // From 0 to 529 ms the quotient is 0 and the caret shows; from 530 to 1059 it is 1 and the
    // caret is hidden. The unsigned subtraction stays right when the clock wraps round.
    const bool blink = (engine.platform.milliseconds() - start) / kCaretBlinkMilliseconds % 2 == 0;
    if (edit.text() != shownText || edit.caret() != shownCaret || blink != shownBlink) {
      view.render(edit, blink);
      shownText = edit.text();
      shownCaret = edit.caret();
      shownBlink = blink;
    }
    view.keepOnTop();
    // The end of the current phase: 600 ms after the start, 600 / 530 + 1 = 2, so the next change
    // is due at 1060.
    const uint32_t nextBlink =
        start + ((engine.platform.milliseconds() - start) / kCaretBlinkMilliseconds + 1) * kCaretBlinkMilliseconds;
    loop::pumpOneWithFocusUntil(engine, focus, nextBlink, kTurnAfterPump);
    // Whatever is painted over the field during the pump or this tick is covered again by
    // keepOnTop on the next turn.
    graphics::idleTick(engine);
    engine.platform.sleep(kTurnAfterPump);
  }
  if (outcome == FieldOutcome::ConfirmedByTab) engine.returnRegisters.ret_value = 1;
  return true;
}

void textfieldCommand(Engine& engine) {
  const int variable = script::readStringVariable(engine, "textfield命令の第一引数は文字列変数です", "エラー");
  const int left = script::readNumAfterComma(engine);
  const int top = script::readNumAfterComma(engine);
  const int right = script::readNumAfterComma(engine);
  const int bottom = script::readNumAfterComma(engine);
  const int fontWidth = script::readNumAfterComma(engine);
  const int fontHeight = script::readNumAfterComma(engine);
  const bool fullWidthOnly = script::readNumAfterComma(engine) != 0;
  engine.returnRegisters.ret_value = 0;

  TextFieldEdit edit(engine.variables.getStr(variable));
  // Built outside the loop, so a refused answer leaves the box, its scroll and the player's text
  // as they were.
  FieldView view(engine, {left, top, right, bottom}, fontWidth, fontHeight);
  loop::PlayerWait playerWait(engine);
  for (;;) {
    // A reset leaves the variable with its old value.
    if (!editUntilConfirmed(engine, view, edit)) return;
    // The full-width check sees the shortened string, the same one that is stored; the edit keeps
    // its full text for another try.
    std::string answer = base::truncateSjis(edit.text(), kFieldTextCapacity);
    if (!fullWidthOnly || base::isAllFullWidth(answer)) {
      engine.variables.setStr(variable, std::move(answer));
      return;
    }
    engine.platform.messageBox("全て全角文字で入力してください。", "文字列入力", platform::MessageBoxButtons::Ok,
                               platform::MessageBoxIcon::None);
  }
}

constexpr script::CommandRow kRows[] = {
    {"textfield", textfieldCommand},  // let the player type into a box on the screen; Tab makes getret 1
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> textFieldCommands() { return text::kRows; }
}  // namespace torvane::script
