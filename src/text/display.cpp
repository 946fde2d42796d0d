#include "text/display.h"

#include "base/cp932.h"
#include "base/wrap.h"
#include "graphics/compose.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"
#include "text/click_wait.h"
#include "text/dash_join.h"
#include "text/log_state.h"
#include "text/proportional_layout.h"
#include "text/text_cells.h"
#include "text/wait_state.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "text/waits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace torvane::text {

using base::sjis;
using base::wrap32;

namespace {

bool inList(std::string_view list, std::string_view character) {
  for (const TextCell& cell : splitCells(list)) {
    if (list.substr(0, cell.length) == character) return true;
    list.remove_prefix(cell.length);
  }
  return false;
}

// The lists in the script's encoding, made once for each.
const std::string& kinsokuOpening() {
  static const std::string lists[2] = {base::utf8ToSjis("（［｛「『"), "（［｛「『"};
  return lists[base::scriptIsUtf8() ? 1 : 0];
}
const std::string& kinsokuClosing() {
  static const std::string lists[2] = {base::utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』"),
                                       "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』"};
  return lists[base::scriptIsUtf8() ? 1 : 0];
}

// The full-width characters in the next 128 bytes, and whether a wait comes before the first.
struct Lookahead {
  std::vector<std::string_view> characters;
  bool waitFollows = false;
};

Lookahead lookAhead(std::string_view line, size_t from) {
  Lookahead result;
  const size_t end = std::min(line.size(), from + 128);
  const bool utf8 = base::scriptIsUtf8();
  for (size_t at = from; at < end;) {
    const unsigned char byte = static_cast<unsigned char>(line[at]);
    const size_t length = utf8 ? base::characterLength(line, at) : 1;
    const bool fullWidth = utf8 ? !base::isHalfWidthCodePoint(base::characterCodePoint(line, at))
                                : base::isSjisLeadByte(byte) && at + 1 < line.size();
    if (fullWidth) {
      const size_t width = utf8 ? length : 2;
      result.characters.push_back(line.substr(at, width));
      at += width;
      continue;
    }
    if (result.characters.empty() && (byte == '@' || byte == '\\')) result.waitFollows = true;
    at += length;
  }
  return result;
}

// How many of the next characters must stay on the line with the one just placed: an opening
// bracket keeps its follower, a closing mark keeps its predecessor.
size_t kinsokuRun(const Lookahead& ahead) {
  // k counts the characters after the next one that are chained to it, each pair joined by an
  // opening bracket on its left or a closing mark on its right. With あ。い ahead, the 。 at index 1
  // gives k = 1, and い stops the chain.
  size_t k = 0;
  while (k + 1 < ahead.characters.size() &&
         (inList(kinsokuOpening(), ahead.characters[k]) || inList(kinsokuClosing(), ahead.characters[k + 1])))
    ++k;
  return k;
}

// How a wait ended: the display line goes on, or stops here.
enum class Flow { Continue, EndLine };

class LineWalk {
 public:
  LineWalk(Engine& engine, std::string_view line, std::span<const int> sourceEnds)
      : engine_(engine), text_(engine.text), line_(line), sourceEnds_(sourceEnds) {}

  void run();

 private:
  unsigned char byteAt(size_t at) const { return at < line_.size() ? static_cast<unsigned char>(line_[at]) : 0; }
  int readNumber();
  int readControlNumber();
  int readVariableIndex();
  void makeFont();
  void bringToWindow();
  bool underlinedWait() const;
  Flow handleByte(unsigned char byte);
  Flow character();
  Flow proportionalCharacter();
  Flow clickStrWait(std::string_view current, const Lookahead& ahead);
  void proportionalSpace();
  void wrapProportionalLine();
  void indentNewLine();
  int64_t pen() const { return text_.column == text_.penColumn && text_.column != 0 ? text_.penX : 0; }
  void movePen(int64_t to);
  void delayAfterCharacter(uint32_t start);
  // Whether the message just handled ends the delays of the rest of the line.
  bool endsCharacterDelays();
  void newLine();
  Flow clickWaitAt();
  void placeClickCursor(CursorKind kind);
  Flow pageWaitAt();
  Flow handToTextGosub(int kind);
  bool waitInterrupted() const;
  void moveAlong(int pixels);
  void rubyOpen();
  void rubySeparator();
  void rubyClose();

  Engine& engine_;
  TextState& text_;
  std::string_view line_;
  std::span<const int> sourceEnds_;  // empty for a line that is not in the script
  size_t at_ = 0;
  PixelPoint position_;
  bool instant_ = false;
  bool restOfLine_ = false;
  bool drewSomething_ = false;
  bool noClickStr_ = false;
  bool noClosingBreak_ = false;
  bool dashJoinsNext_ = false;  // the cell just drawn is a dash stretched to meet the next one
  // Ruby group in progress.
  bool inRubyBase_ = false;
  bool inRubyReading_ = false;
  PixelPoint rubyStart_;
  RubyGroupLayout rubyLayout_;
  std::string rubyReading_;
  // Proportional text: the letter before the pen (0 after a space, a wide character or a break,
  // where no kerning applies), and whether the line began at a wrap, where spaces are dropped.
  char32_t previous_ = 0;
  bool wrapped_ = false;
};

void LineWalk::makeFont() {
  // The renderer puts the vertical "@" before the face itself.
  const std::string& face = text_.faceName.empty() ? engine_.fonts.defaultTextFace : text_.faceName;
  if (text_.proportional) engine_.glyphs.makeProportionalFont(face, text_.fontWidth, text_.fontHeight, text_.bold);
  else engine_.glyphs.makeGlyphFont(face, text_.fontWidth, text_.fontHeight, text_.bold, text_.vertical);
}

void LineWalk::bringToWindow() { engine_.hooks.loop.present(engine_); }

// Gives 0 when no digit is there. The sum is unsigned because signed overflow would be undefined:
// 4294967297 comes out as 1.
int LineWalk::readNumber() {
  // Long digit runs wrap to 32 bits, as numbers in script lines do.
  uint32_t value = 0;
  while (byteAt(at_) >= '0' && byteAt(at_) <= '9') value = value * 10 + static_cast<uint32_t>(byteAt(at_++) - '0');
  return static_cast<int>(value);
}

// The number of `!w`, `!d` and `!s`: digits, or a numeric variable or array element, which the
// executor leaves unexpanded there.
int LineWalk::readControlNumber() {
  // readVariableIndex calls back here for a nested reference, so %%5 reads variable 5 and uses its
  // value as the number of the variable wanted.
  if (byteAt(at_) == '%') {
    ++at_;
    return engine_.variables.getNum(readVariableIndex());
  }
  if (byteAt(at_) == '?') {
    ++at_;
    const int number = readVariableIndex();
    std::vector<int> subscripts;
    while (byteAt(at_) == '[') {
      ++at_;
      subscripts.push_back(readControlNumber());
      if (byteAt(at_) == ']') ++at_;
    }
    return engine_.variables.getElement(number, subscripts);
  }
  return readNumber();
}

// The number after `%` or `?`: digits, a numeric alias or another reference.
int LineWalk::readVariableIndex() {
  const unsigned char first = byteAt(at_);
  if (first == '%' || first == '?' || (first >= '0' && first <= '9')) return readControlNumber();
  std::string name;
  for (unsigned char byte = first; std::isalnum(byte) || byte == '_'; byte = byteAt(++at_))
    name += static_cast<char>(std::tolower(byte));
  const int32_t* alias = engine_.variables.numAliases.find(name);
  if (!alias) script::scriptError(sjis("数字がくるべきところに数字がありません。"), sjis("構文エラー"));
  return *alias;
}

bool LineWalk::waitInterrupted() const {
  return engine_.subroutines.subroutineEntered || engine_.script.resetRequested;
}

void LineWalk::run() {
  if (text_.column == 0 && text_.line == 0) text_.vertical = text_.verticalSetting != 0;
  if (text_.proportional && text_.vertical)
    script::scriptError(sjis("wordwrapの文章は縦書きにできません。\nText in wordwrap mode cannot be written vertically."),
                        sjis("エラー"));
  position_ = cursorCellPosition(text_, true);
  const int right = std::min(text_.windowRight, engine_.script.screenWidth - 1);
  const int bottom = std::min(text_.windowBottom, engine_.script.screenHeight - 1);
  if (std::max(text_.windowLeft, 0) > right || std::max(text_.windowTop, 0) > bottom) return;
  if (!text_.shown) showWindowForText(engine_);
  makeFont();
  const int slot = std::clamp(text_.menuSpeed, 0, 2);
  instant_ = text_.textSpeed == 0 || (text_.textSpeed == -1 && text_.speedSlots[static_cast<size_t>(slot)] == 0);
  text_.waitAtLineEnd = false;
  engine_.waits.lastLineChars = cellCount(line_);

  while (at_ < line_.size()) {
    if (handleByte(byteAt(at_)) == Flow::EndLine) {
      if (instant_ && drewSomething_) bringToWindow();
      return;
    }
  }
  if (instant_ && drewSomething_) bringToWindow();
  if (!noClosingBreak_ && text_.column != 0) newLine();
}

Flow LineWalk::handleByte(unsigned char byte) {
  switch (byte) {
    case ' ':
    case '\t':
      ++at_;
      if (text_.proportional) proportionalSpace();
      return Flow::Continue;
    case '@':
      ++at_;
      if (text_.clickPage || text_.skipToPageEnd || text_.textMode == 0) return Flow::Continue;
      return clickWaitAt();
    case '\\':
      ++at_;
      if (text_.textMode == 0) return Flow::Continue;
      return pageWaitAt();
    case '_':
      ++at_;
      if (byteAt(at_) == '@' || byteAt(at_) == '\\') ++at_;
      else noClickStr_ = true;
      return Flow::Continue;
    case '/':
      ++at_;
      if (inRubyBase_) {
        rubySeparator();
        return Flow::Continue;
      }
      if (at_ < line_.size())
        script::scriptError(sjis("表示文中の、/の次は改行文字でなければなりません。"), sjis("エラー"));
      // The next display line continues on this line.
      noClosingBreak_ = true;
      return Flow::EndLine;
    case '!':
      // In proportional text a '!' that starts no wait or speed is the letter.
      if (text_.proportional && byteAt(at_ + 1) != 'w' && byteAt(at_ + 1) != 'd' && byteAt(at_ + 1) != 's') break;
      ++at_;
      if (byteAt(at_) == 'w' || byteAt(at_) == 'd') {
        const Interruptible interruptible = byteAt(at_) == 'd' ? Interruptible::Yes : Interruptible::No;
        ++at_;
        const auto milliseconds = static_cast<uint32_t>(readControlNumber());
        // Instant text drawn so far is shown while the line waits.
        if (instant_ && drewSomething_) bringToWindow();
        timedWait(engine_, milliseconds, interruptible);
      } else if (byteAt(at_) == 's' && byteAt(at_ + 1) == 'd') {
        at_ += 2;
        text_.textSpeed = text_.customSpeedMenu ? text_.speedSlots[0] : -1;
      } else if (byteAt(at_) == 's') {
        ++at_;
        text_.textSpeed = readControlNumber();
      }
      return Flow::Continue;
    case '#':
      if (at_ + 7 <= line_.size()) {
        const std::string digits(line_.substr(at_ + 1, 6));
        text_.colour = textColourOf(script::parseColor(digits.c_str()));
        at_ += 7;
        return Flow::Continue;
      }
      break;
    case '&': {
      ++at_;
      text_.colour = textColourOf(text_.colourTable[static_cast<size_t>(readNumber() & 0xFF)]);
      return Flow::Continue;
    }
    case '(':
      if (!inRubyBase_ && !inRubyReading_) {
        ++at_;
        rubyOpen();
        return Flow::Continue;
      }
      break;
    case ')':
      if (inRubyReading_) {
        ++at_;
        rubyClose();
        return Flow::Continue;
      }
      break;
    case '<': {
      ++at_;
      const int number = readNumber();
      text_.openLink = TextLink{number, position_.x, position_.y, 0};
      return Flow::Continue;
    }
    case '>':
      // A '>' with no link open ends nothing, and is not drawn either.
      ++at_;
      if (text_.openLink) {
        text_.openLink->endX = position_.x;
        if (text_.links.size() < kLinkCapacity) text_.links.push_back(*text_.openLink);
        text_.openLink.reset();
      }
      return Flow::Continue;
    default:
      break;
  }
  return character();
}

Flow LineWalk::character() {
  const TextCell cell = cellAt(line_, at_);
  if (inRubyReading_) {
    if (!cell.complete) {
      at_ = line_.size();
      noClosingBreak_ = true;  // half a character ends the line, as outside a reading
      return Flow::EndLine;
    }
    // Between `/` and `)` the reading is only logged; it is drawn at `)`.
    const std::string_view bytes = line_.substr(at_, cell.length);
    rubyReading_.append(bytes);
    logCharacter(engine_, bytes);
    at_ += cell.length;
    return Flow::Continue;
  }
  if (text_.textMode == 0)
    script::scriptError(sjis("textmodeが非表示設定なのに文字を書こうとしました。"), sjis("エラー！"));
  if (text_.proportional) return proportionalCharacter();
  const int x = position_.x, y = position_.y;
  const int64_t right = static_cast<int64_t>(x) + text_.fontWidth, bottom = static_cast<int64_t>(y) + text_.fontHeight;
  if (x < 0 || y < 0 || right >= engine_.script.screenWidth || bottom >= engine_.script.screenHeight ||
      x < text_.windowLeft || y < text_.windowTop || right >= text_.windowRight || bottom >= text_.windowBottom)
    script::scriptError(sjis("文字がウィンドウからはみ出ました"), sjis("エラー！"));
  if (!cell.complete) {
    at_ = line_.size();
    noClosingBreak_ = true;  // the line ends here without its closing break
    return Flow::EndLine;
  }
  const std::string_view current = line_.substr(at_, cell.length);
  logCharacter(engine_, current);
  text_.shownText.append(current);
  at_ += cell.length;

  const Lookahead ahead = lookAhead(line_, at_);
  const size_t k = kinsokuRun(ahead);
  const int length = text_.vertical ? text_.lineCount : text_.charsPerLine;
  const bool breaksAfter = static_cast<int64_t>(text_.column) + 1 + static_cast<int64_t>(k) >= length;

  const bool timed = !instant_ && !engine_.script.skipMode;
  const uint32_t start = timed ? engine_.platform.milliseconds() : 0;
  const GlyphShadow shadow = GlyphShadow::from(text_.shadow, text_.shadowOffsetSet, text_.shadowDX, text_.shadowDY);
  const DashJoin join = dashJoinFor(!text_.vertical && isJoiningDash(cell.characters), dashJoinsNext_,
                                    !breaksAfter && joiningDashAt(line_, at_), text_.pitchX - text_.fontWidth);
  dashJoinsNext_ = join.right;
  engine_.glyphs.drawCharacters(cell.characters, cell.halfWidth, x, y,
                                text_.openLink ? text_.linkColour : text_.colour, shadow, engine_.screenSurface,
                                &pageLayers(engine_), join);
  drewSomething_ = true;
  if (!instant_) bringToWindow();
  if (!instant_ && !text_.skipToPageEnd) delayAfterCharacter(start);

  moveAlong(text_.vertical ? text_.pitchY : text_.pitchX);
  text_.column = wrap32(static_cast<int64_t>(text_.column) + 1);

  if (breaksAfter) {
    newLine();
    if (text_.indent > 0) indentNewLine();
    position_ = cursorCellPosition(text_, true);
  }

  return clickStrWait(current, ahead);
}

// The wait `clickstr` puts after one of its characters, unless another of them or a wait follows.
Flow LineWalk::clickStrWait(std::string_view current, const Lookahead& ahead) {
  const bool escaped = noClickStr_;
  noClickStr_ = false;
  if (text_.clickStr.empty()) return Flow::Continue;
  if (!ahead.characters.empty() && inList(text_.clickStr, ahead.characters.front())) return Flow::Continue;
  if (ahead.waitFollows || escaped || !inList(text_.clickStr, current)) return Flow::Continue;
  const bool page = text_.line >= int64_t{text_.lineCount} - text_.pageMarginLines;
  const bool passedOver = text_.textMode == 0 || (!page && (text_.clickPage || text_.skipToPageEnd));
  if (passedOver) return Flow::Continue;
  // The rest of the script line is shown after the subroutine returns; a wait passed over
  // hands nothing to it, so the line goes on here instead. A string's rest is not in the
  // script: it ends here, as at an `@` in it.
  if (engine_.subroutines.textGosubOn && at_ > 0 && at_ <= sourceEnds_.size())
    engine_.script.cursor = sourceEnds_[at_ - 1];
  return page ? pageWaitAt() : clickWaitAt();
}

// A new line starts at the indent, which the log and the page's text hold as full-width spaces.
void LineWalk::indentNewLine() {
  text_.column = wrap32(static_cast<int64_t>(text_.column) + text_.indent);
  // What the log page has no room for is not kept, so more steps than its bytes log nothing.
  const int steps = static_cast<int>(std::min<int64_t>(text_.indent, static_cast<int64_t>(kLogPageCapacity)));
  const std::string space = sjis("　");
  for (int step = 0; step < steps; ++step) {
    logCharacter(engine_, space);
    text_.shownText += space;
  }
}

void LineWalk::movePen(int64_t to) {
  text_.penX = to;
  text_.penColumn = text_.column;
  position_ = cursorCellPosition(text_, true);
}

void LineWalk::wrapProportionalLine() {
  newLine();
  previous_ = 0;
  wrapped_ = true;
  if (text_.indent <= 0) return;
  indentNewLine();
  movePen(int64_t{text_.indent} * text_.pitchX * 64);
}

// A space moves the pen by the font's space and is logged as one; at the start of a line that
// a wrap began it is dropped, as the break stands for it.
void LineWalk::proportionalSpace() {
  previous_ = 0;
  if (wrapped_ && text_.column == 0) return;
  if (wrapped_ && text_.column == text_.indent && pen() == int64_t{text_.indent} * text_.pitchX * 64) return;
  const char32_t space = U' ';
  logCharacter(engine_, " ");
  text_.shownText += ' ';
  const int64_t from = pen();
  text_.column = wrap32(static_cast<int64_t>(text_.column) + 1);
  movePen(from + proportionalAdvance(engine_, 0, space));
}

// One character of proportional text: a word that would not fit goes to the next line whole;
// a word longer than a line, or a character alone, breaks where it reaches the edge.
Flow LineWalk::proportionalCharacter() {
  const size_t length = base::characterLength(line_, at_);
  const char32_t character = base::characterCodePoint(line_, at_);
  const bool wide = isWideCharacter(character);
  const int64_t lineEnd = int64_t{proportionalLineWidth(text_)} * 64;
  const int64_t advance = proportionalAdvance(engine_, previous_, character);
  if (text_.column != 0 && pen() > 0) {
    const bool wordStart = wide || previous_ == 0;
    const int64_t word = wordStart ? wordWidth(engine_, line_, at_) : advance;
    if ((pen() + word > lineEnd && word <= lineEnd) || pen() + advance > lineEnd) wrapProportionalLine();
  }
  const int x = position_.x, y = position_.y;
  const int width = static_cast<int>(std::max<int64_t>((advance + 63) / 64, 1));
  const int64_t right = static_cast<int64_t>(x) + (wide ? text_.fontWidth : width), bottom = static_cast<int64_t>(y) + text_.fontHeight;
  if (x < 0 || y < 0 || right >= engine_.script.screenWidth || bottom >= engine_.script.screenHeight ||
      x < text_.windowLeft || y < text_.windowTop || right >= text_.windowRight || bottom >= text_.windowBottom)
    script::scriptError(sjis("文字がウィンドウからはみ出ました"), sjis("エラー！"));
  const std::string_view current = line_.substr(at_, length);
  logCharacter(engine_, current);
  text_.shownText.append(current);
  at_ += length;
  wrapped_ = false;

  const bool timed = !instant_ && !engine_.script.skipMode;
  const uint32_t start = timed ? engine_.platform.milliseconds() : 0;
  const GlyphShadow shadow = GlyphShadow::from(text_.shadow, text_.shadowOffsetSet, text_.shadowDX, text_.shadowDY);
  engine_.glyphs.drawCharacters(std::u32string(1, character), !wide, x, y,
                                text_.openLink ? text_.linkColour : text_.colour, shadow, engine_.screenSurface,
                                &pageLayers(engine_));
  drewSomething_ = true;
  if (!instant_) bringToWindow();
  if (!instant_ && !text_.skipToPageEnd) delayAfterCharacter(start);

  const Lookahead ahead = lookAhead(line_, at_);
  const int64_t from = pen();
  text_.column = wrap32(static_cast<int64_t>(text_.column) + 1);
  movePen(from + advance);
  previous_ = wide ? 0 : character;
  // The Japanese line-start and line-end rules: the marks that must not begin a line stay with
  // the character before them.
  const size_t k = wide ? kinsokuRun(ahead) : 0;
  if (k > 0 && pen() + static_cast<int64_t>(k) * text_.pitchX * 64 > lineEnd) wrapProportionalLine();

  return clickStrWait(current, ahead);
}

void LineWalk::delayAfterCharacter(uint32_t start) {
  const int slot = std::clamp(text_.menuSpeed, 0, 2);
  const int speed = text_.textSpeed == -1 ? text_.speedSlots[static_cast<size_t>(slot)] : text_.textSpeed;
  const uint32_t delay = static_cast<uint32_t>(std::max(speed, 0));
  while (engine_.platform.milliseconds() - start < delay && !engine_.script.skipMode && !restOfLine_) {
    if (engine_.script.resetRequested) return;
    // A held skip key counts in a turn without input too: in the window its repeats and the
    // timer's ticks bring a message at every turn.
    if (loop::skipKeyHeld(engine_) || (loop::pumpOneUntil(engine_, start + delay) && endsCharacterDelays())) {
      restOfLine_ = true;
      if (text_.clickSkipPage) text_.skipToPageEnd = true;
      engine_.host.clickFlag = false;
      return;
    }
    graphics::idleTick(engine_);
  }
}

bool LineWalk::endsCharacterDelays() {
  const platform::MessageKind kind = engine_.host.lastMessage;
  const bool returnChar = kind == platform::MessageKind::Char && engine_.host.lastCharacter == '\r';
  return kind == platform::MessageKind::LeftButtonUp || loop::skipKeyHeld(engine_) || returnChar;
}

void LineWalk::newLine() {
  breakLine(engine_);
  position_ = cursorCellPosition(text_, true);
}

Flow LineWalk::handToTextGosub(int kind) {
  engine_.callStack.push(engine_.script.cursor, "textgosub処理のせいでスタックが溢れました。");
  text_.textGosubPending = true;
  text_.textGosubWaitKind = kind;
  if (kind == 0) text_.waitAtLineEnd = engine_.script.current() == '\n';
  script::jumpToLabel(engine_, engine_.subroutines.textGosubLabel);
  // The routine's own pages are no save points; the routine switches them on again.
  engine_.script.saveOn = false;
  return Flow::EndLine;
}

// The cursor of the wait goes after the last character (a relative cursor's offset added to
// the current cell position) or where `abssetcursor` put it.
void LineWalk::placeClickCursor(CursorKind kind) {
  // clickWait reads the kind and place from this state, so they must be set before it is called. A
  // relative cursor with offset 10 at x 200 gets cursorX 210.
  TextWaitState& waits = engine_.waits;
  const ClickCursor& cursor = waits.cursors[kind == CursorKind::ClickWait ? 0 : 1];
  waits.cursorKind = kind;
  waits.cursorX = cursor.relative ? wrap32(int64_t{position_.x} + cursor.offsetX) : cursor.offsetX;
  waits.cursorY = cursor.relative ? wrap32(int64_t{position_.y} + cursor.offsetY) : cursor.offsetY;
}

Flow LineWalk::clickWaitAt() {
  if (instant_) bringToWindow();
  if (engine_.subroutines.textGosubOn) return handToTextGosub(0);
  engine_.subroutines.lastWaitKind = script::WaitKind::Click;
  restOfLine_ = false;
  placeClickCursor(CursorKind::ClickWait);
  clickWait(engine_, WaitKind::Click);
  // The wait may have run the right-click handler or the lookback screen, so the text font is
  // selected again before more is drawn.
  makeFont();
  return waitInterrupted() ? Flow::EndLine : Flow::Continue;
}

Flow LineWalk::pageWaitAt() {
  text_.vertical = text_.verticalSetting != 0;
  text_.skipToPageEnd = false;
  if (instant_) bringToWindow();
  if (engine_.subroutines.textGosubOn) return handToTextGosub(1);
  engine_.subroutines.lastWaitKind = script::WaitKind::Page;
  restOfLine_ = false;
  placeClickCursor(CursorKind::PageWait);
  clickWait(engine_, WaitKind::Page);
  makeFont();
  // After an interruption the page is neither committed to the log nor replaced by a new one.
  if (waitInterrupted()) return Flow::EndLine;
  commitLogPage(engine_);
  newPage(engine_);
  position_ = cursorCellPosition(text_, true);
  // The cursor is home now: the closing break comes only when characters follow on the new page.
  return Flow::Continue;
}

// Cells between `from` and the first of `stops`.
int unitsUntil(std::string_view line, size_t from, char stop) {
  size_t end = line.find(stop, from);
  if (end == std::string_view::npos) end = line.size();
  return cellCount(line.substr(from, end - from));
}

// Moves the cursor along the line (down in vertical writing).
void LineWalk::moveAlong(int pixels) {
  if (text_.vertical) position_.y = wrap32(static_cast<int64_t>(position_.y) + pixels);
  else position_.x = wrap32(static_cast<int64_t>(position_.x) + pixels);
}

void LineWalk::rubyOpen() {
  logAppend(engine_, '(');
  // Kept before the margin is added, because the reading is drawn from the start of the whole
  // group.
  rubyStart_ = position_;
  const size_t slash = line_.find('/', at_);
  const int base = unitsUntil(line_, at_, '/');
  // Both lengths must be known before the first base character is drawn, because a longer reading
  // pushes the base inwards by half the excess.
  const int reading = slash == std::string_view::npos ? 0 : unitsUntil(line_, slash + 1, ')');
  rubyLayout_ = rubyGroupLayout(text_, base, reading);
  rubyReading_.clear();
  inRubyBase_ = true;
  moveAlong(rubyLayout_.extra / 2);
}

void LineWalk::rubySeparator() {
  logAppend(engine_, '/');
  inRubyBase_ = false;
  inRubyReading_ = true;
}

void LineWalk::rubyClose() {
  logAppend(engine_, ')');
  inRubyReading_ = false;
  // The excess counts towards the line length in whole cells: 60 extra pixels at pitch 26 add 2
  // columns. The test keeps a pitch of 0 from dividing by zero.
  if (text_.pitchX != 0) text_.column = wrap32(text_.column + static_cast<int64_t>(rubyLayout_.extra) / text_.pitchX);
  moveAlong(rubyLayout_.extra / 2);
  if (rubyReading_.empty()) return;
  engine_.glyphs.drawRuby(rubyStart_.x, rubyStart_.y, rubyReading_, rubyLayout_.span, text_.colour, text_.ruby,
                          text_.shadow, engine_.screenSurface, &pageLayers(engine_));
  makeFont();
  if (!instant_) bringToWindow();
}

}  // namespace

size_t kinsokuRunAfter(std::string_view line, size_t from) { return kinsokuRun(lookAhead(line, from)); }

RubyGroupLayout rubyGroupLayout(const TextState& text, int baseUnits, int readingUnits) {
  const int rubyWidth = text.ruby.width == -1 ? text.fontWidth / 2 : text.ruby.width;
  const int rubyHeight = text.ruby.height == -1 ? text.fontHeight / 2 : text.ruby.height;
  const int64_t baseLength = static_cast<int64_t>(baseUnits) * (text.vertical ? text.fontHeight : text.fontWidth);
  const int64_t readingLength = static_cast<int64_t>(readingUnits) * (text.vertical ? rubyHeight : rubyWidth);
  RubyGroupLayout layout;
  // In horizontal writing, one base character 24 wide under three reading units 12 wide gives 36 -
  // 24 = 12 extra. At pitch 26 the span is then 12 + 3 * 26 / 2 = 51.
  layout.extra = readingLength > baseLength ? wrap32(readingLength - baseLength) : 0;
  layout.span = wrap32(layout.extra + (static_cast<int64_t>(2) * baseUnits + 1) * text.pitchX / 2);
  return layout;
}

// Positions wrap to 32 bits; the window check then refuses what lands outside.
PixelPoint cursorCellPosition(const TextState& text, bool rubyRoom) {
  const int64_t columnStep = static_cast<int64_t>(text.pitchX), lineStep = static_cast<int64_t>(text.pitchY);
  const bool ruby = rubyRoom && text.rubyOn;
  if (text.vertical) {
    int64_t x = text.textLeft + (static_cast<int64_t>(text.charsPerLine) - text.line - 1) * columnStep;
    if (ruby) x += static_cast<int64_t>(text.fontWidth) - text.pitchX;
    return {wrap32(x), wrap32(text.textTop + lineStep * text.column)};
  }
  int64_t y = text.textTop + lineStep * text.line;
  if (ruby) y += static_cast<int64_t>(text.pitchY) - text.fontHeight;
  if (text.proportional) {
    // The pen where proportional text left it; a cursor moved otherwise stands at average
    // characters (half a cell each).
    const bool penHere = text.column != 0 && text.column == text.penColumn;
    const int64_t x = penHere ? (text.penX + 32) / 64 : columnStep * text.column / 2;
    return {wrap32(text.textLeft + x), wrap32(y)};
  }
  return {wrap32(text.textLeft + columnStep * text.column), wrap32(y)};
}

void breakLine(Engine& engine) {
  TextState& text = engine.text;
  logAppend(engine, '\n');
  text.shownText += '\n';
  text.column = 0;
  text.line = wrap32(static_cast<int64_t>(text.line) + 1);
  if (text.line == text.lineCount) script::scriptError(sjis("文字が枠をはみ出してしまいました。"), sjis("エラー"));
}

// One bit per script offset: offset 19 is bit 3 of byte 2. Negative offsets and those past the
// array count as unread.
bool isStatementRead(const Engine& engine, int offset) {
  const TextState& text = engine.text;
  if (offset < 0) return false;
  const size_t index = static_cast<size_t>(offset) / 8;
  return index < text.readFlags.size() && (text.readFlags[index] & (1u << (offset % 8))) != 0;
}

void displayText(Engine& engine, const script::ScriptDisplayLine& line) {
  engine.text.displayedLines.push_back(line.text);
  LineWalk(engine, line.text, line.sourceEnds).run();
}

void displayText(Engine& engine, const std::string& line) {
  engine.text.displayedLines.push_back(line);
  // The empty offsets mark text with no place in the script, so character leaves the script cursor
  // alone.
  LineWalk(engine, line, {}).run();
}

}  // namespace torvane::text
