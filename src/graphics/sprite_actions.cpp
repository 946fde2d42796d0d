/*
 * Runs action strings character by character: the main loop takes a letter, and the handler it
 * picks reads its own operands from the shared reader, leaving it at the next action. Actions take
 * effect as they are read, so those before a malformed one have already been applied when the
 * script error is raised. The handlers change sprite slots and mark them dirty, or queue a sound
 * request on the engine. A script command feeds the same loop with a string term.
 */
#include "graphics/sprite_actions.h"

#include "base/cp932.h"
#include "base/wrap.h"
#include "engine/engine.h"
#include "graphics/scene.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::graphics {
namespace {

using base::sjis;

// Longer runs of digits than this are a script error rather than a wrapped number.
constexpr size_t kMaxDigits = 18;

class ActionReader {
 public:
  explicit ActionReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return position_ >= text_.size(); }
  char take() { return atEnd() ? '\0' : text_[position_++]; }
  char peek() const { return atEnd() ? '\0' : text_[position_]; }
  void skipOne() {
    if (!atEnd()) ++position_;
  }

  // A run of decimal digits, no sign; none reads as 0.
  int number() {
    size_t start = position_;
    while (!atEnd() && text_[position_] >= '0' && text_[position_] <= '9') {
      // Tested before the digit is consumed, so a 19th digit raises the error. Eighteen digits
      // stay below 10^18, which int64_t holds, so the sum below cannot overflow before it is
      // wrapped.
      if (position_ - start >= kMaxDigits)
        script::scriptError(sjis("数字が長すぎます。:") + std::string(text_.substr(start, position_ - start)),
                            sjis("構文エラー"));
      ++position_;
    }
    int64_t value = 0;
    for (size_t i = start; i < position_; ++i) value = value * 10 + (text_[i] - '0');
    return base::wrap32(value);
  }

  std::string_view upTo(char end) {
    size_t close = text_.find(end, position_);
    if (close == std::string_view::npos) close = text_.size();
    std::string_view part = text_.substr(position_, close - position_);
    // Steps past the terminator but never past the end of the text: the substr above throws for a
    // start beyond it. Without a terminator the rest of the text is the part.
    position_ = std::min(close + 1, text_.size());
    return part;
  }

  [[noreturn]] void fail() const {
    script::scriptError(sjis("拡張ボタン指定が間違っています：") + std::string(text_), sjis("エラー"));
  }

 private:
  // Not owned; the action text must outlive the reader.
  std::string_view text_;
  size_t position_ = 0;
};

SpriteSlot* namedSprite(Engine& engine, int number) {
  SpriteSlot* sprite = spriteAt(engine, number);
  return sprite && !sprite->name.empty() ? sprite : nullptr;
}

void hide(Engine& engine, ActionReader& reader) {
  int number = reader.number();
  SpriteSlot* sprite = namedSprite(engine, number);
  if (!sprite || !sprite->visible) return;
  sprite->visible = 0;
  dirty_add_sprite(engine, number);
}

// `P4,2` shows sprite 4 with cell 2, while `P4` alone selects cell 0.
void showCell(Engine& engine, ActionReader& reader) {
  int number = reader.number();
  int cell = 0;
  if (reader.peek() == ',') {
    reader.skipOne();
    cell = reader.number();
  }
  SpriteSlot* sprite = namedSprite(engine, number);
  if (!sprite) return;
  // Compared before the cell is overwritten, so a visible sprite already on that cell adds nothing
  // to the dirty area.
  bool changed = !sprite->visible || sprite->surface.cell != cell;
  sprite->surface.cell = cell;
  if (!changed) return;
  sprite->visible = 1;
  dirty_add_sprite(engine, number);
}

void move(Engine& engine, ActionReader& reader) {
  int number = reader.number();
  reader.skipOne();
  int x = reader.number();
  reader.skipOne();
  int y = reader.number();
  // Looked up only after all operands are read, so an ignored move still leaves the reader at the
  // next action.
  SpriteSlot* sprite = namedSprite(engine, number);
  if (!sprite) return;
  sprite->visible = 1;
  // Marked at the old position and again at the new one, since both places need redrawing.
  dirty_add_sprite(engine, number);
  sprite->x = x;
  sprite->y = y;
  dirty_add_sprite(engine, number);
}

void sound(Engine& engine, ActionReader& reader) {
  int channel = reader.number();
  if (reader.take() != ',' || reader.take() != '(') reader.fail();
  // Copied into a string because the queued request outlasts the action text; names are cut to 255
  // bytes.
  std::string file(reader.upTo(')').substr(0, 255));
  engine.sound.channelSoundRequests.push_back({channel, std::move(file)});
}

void spstrCommand(Engine& engine) { runActionString(engine, script::readStrTerm(engine)); }

constexpr script::CommandRow kRows[] = {
    {"spstr", spstrCommand},  // run a sprite action string now
};

}  // namespace

void runActionString(Engine& engine, std::string_view actions) {
  ActionReader reader(actions);
  while (!reader.atEnd()) {
    switch (reader.take()) {
      case ' ': case '\t': break;
      case 'C': case 'c': hide(engine, reader); break;
      case 'P': case 'p': showCell(engine, reader); break;
      case 'M': case 'm': move(engine, reader); break;
      case 'S': case 's': sound(engine, reader); break;
      default: reader.fail();
    }
  }
}

}  // namespace torvane::graphics

namespace torvane::script {
std::span<const CommandRow> spriteActionCommands() { return graphics::kRows; }
}  // namespace torvane::script
