#include "script/debug_window.h"
#include "script/executor.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/command_index.h"
#include "script/dispatcher.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"

namespace torvane::script {

using base::sjis;

namespace {

constexpr unsigned char kOpenNameBracket[2] = {0x81, 0x79};   // 【
constexpr unsigned char kCloseNameBracket[2] = {0x81, 0x7A};  // 】

bool isCommandStart(unsigned char byte) {
  unsigned char lower = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
  return (lower >= 'a' && lower <= 'z') || byte == '_';
}

bool isSeparator(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == ' ' || byte == ':' || byte == '~';
}

// Before each statement: unread text ends skip mode (`kidokumode`), and the statement is now read.
void noteStatementRead(Engine& engine, int offset) {
  text::TextState& text = engine.text;
  if (!text.readFlagsOn || offset < 0) return;
  const size_t index = static_cast<size_t>(offset) / 8;
  const uint8_t bit = static_cast<uint8_t>(1u << (offset % 8));
  const bool read = index < text.readFlags.size() && (text.readFlags[index] & bit) != 0;
  text.runningStatementWasRead = read;
  if (!read && (text.readSkipStop || engine.script.skipOverReadOnly)) engine.script.skipMode = false;
  if (index < text.readFlags.size()) text.readFlags[index] |= bit;
}

// The same for the separators from `begin` up to `end` that the executor passes over at once.
void markSeparatorsRead(Engine& engine, int begin, int end) {
  text::TextState& text = engine.text;
  if (!text.readFlagsOn || begin < 0) return;
  const size_t size = text.readFlags.size();
  bool allRead = static_cast<size_t>(end - 1) / 8 < size;
  for (int offset = begin; offset < end; ++offset) {
    const size_t index = static_cast<size_t>(offset) / 8;
    if (index >= size) break;
    const uint8_t bit = static_cast<uint8_t>(1u << (offset % 8));
    if ((text.readFlags[index] & bit) == 0) {
      allRead = false;
      text.readFlags[index] |= bit;
    }
  }
  if (!allRead && (text.readSkipStop || engine.script.skipOverReadOnly)) engine.script.skipMode = false;
}

// A run of separators already read, within one byte of the flags (the usual newline), costs
// one test.
void noteSeparatorsRead(Engine& engine, int begin, int end) {
  const std::vector<uint8_t>& flags = engine.text.readFlags;
  const size_t index = static_cast<size_t>(begin) / 8;
  const int shift = begin % 8;
  if (end - begin <= 8 - shift && index < flags.size()) {
    const unsigned mask = ((1u << (end - begin)) - 1) << shift;
    if ((flags[index] & mask) == mask) return;
  }
  markSeparatorsRead(engine, begin, end);
}

// The whole run at once: nothing between statements needs looking at twice. Each byte passed
// over is read text, so a wait that ends a line (its cursor on the newline) is known as read.
void skipSeparators(Engine& engine) {
  ScriptState& script = engine.script;
  const int from = script.cursor;
  while (isSeparator(script.current())) ++script.cursor;
  if (engine.text.readFlagsOn) noteSeparatorsRead(engine, from, script.cursor);
}

// `return` changes no more than the CallStack and then the next statement is a save point
// again, like the commands that leave the page empty; back into the wait a right-click
// subroutine interrupted, though, a save can follow it.
bool returnLeavesPageEmpty(const Engine& engine, const ResolvedCommand& command) {
  static const uint16_t kReturn = *builtInCommandNumber("return");
  return command.kind == ResolvedKind::BuiltIn && command.builtIn == kReturn && !engine.subroutines.subroutineEntered;
}

// A script that loops without ever waiting never pumps, so the executor looks at the time limit
// and the stop signals itself; looking costs about what a statement does, so only now and then.
constexpr int kTurnsBetweenRunEndChecks = 16;

// Full-width digits with a full-width minus, as display text shows numbers.
std::string fullWidthNumber(int32_t value) {
  std::string text;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (value < 0) text += "\x81\x7C";
  std::string digits = std::to_string(magnitude);
  for (char digit : digits) {
    text += '\x82';
    text += static_cast<char>(0x4F + (digit - '0'));
  }
  return base::scriptIsUtf8() ? base::sjisToUtf8(text) : text;
}

// Appends whole characters only, so a long line is cut at a character boundary; notes for
// every byte where its source ends in the script.
class DisplayLineBuilder {
 public:
  // Room for one wait character that linepage may add, and the terminating NUL.
  static constexpr size_t kTextCapacity = kDisplayLineCapacity - 2;

  void append(std::string_view piece, int sourceEnd) {
    size_t i = 0;
    while (i < piece.size()) {
      const size_t width = base::characterLength(piece, i);
      if (line_.text.size() + width > kTextCapacity) return;
      line_.text.append(piece.substr(i, width));
      line_.sourceEnds.insert(line_.sourceEnds.end(), width, sourceEnd);
      i += width;
    }
  }
  void appendWaitCharacter(char wait, int sourceEnd) {
    line_.text += wait;
    line_.sourceEnds.push_back(sourceEnd);
  }
  bool endsWith(char byte) const { return !line_.text.empty() && line_.text.back() == byte; }
  ScriptDisplayLine take() { return std::move(line_); }

 private:
  ScriptDisplayLine line_;
};

// 【name】 becomes [[name]] for the rest of the run; false when there is no closing bracket.
// What statements resolved to stays valid: a cached name or number and its blanks hold no lead
// byte, so only one starting at a bracket's second byte could see a change, and that byte becomes
// a bracket, where no command statement and no number starts; a number that ended before a
// bracket ends before the '[' or ']' as well.
bool rewriteNameBrackets(ScriptState& script) {
  int open = script.cursor;
  for (int at = open + 1; at + 1 < script.length(); ++at) {
    if (script.at(at) == kCloseNameBracket[0] && script.at(at + 1) == kCloseNameBracket[1]) {
      script.buffer[open] = script.buffer[open + 1] = '[';
      script.buffer[at] = script.buffer[at + 1] = ']';
      return true;
    }
  }
  return false;
}

void enterNameBracket(Engine& engine) {
  ScriptState& script = engine.script;
  if (script.at(script.cursor + 1) == '[') ++script.cursor;
  callPretext(engine);
}

bool atLineStart(const ScriptState& script) {
  return script.cursor == 0 || script.at(script.cursor - 1) == '\n' || script.at(script.cursor - 1) == '\r';
}

void runDisplayStatement(Engine& engine, Phase phase, bool& pretextDone) {
  ScriptState& script = engine.script;
  if (!pretextDone && engine.subroutines.pretextOn && atLineStart(script)) {
    callPretext(engine);
    pretextDone = true;
    return;
  }
  if (phase == Phase::Define) scriptError(sjis("*defineブロックには、表示文はおけません。"), sjis("定義ブロックエラー"));
  engine.hooks.script.displayLine(engine, buildDisplayLine(engine));
  pretextDone = false;
}

}  // namespace

void callPretext(Engine& engine) {
  engine.callStack.push(engine.script.cursor, "gosub文のせいでスタックが溢れました。");
  jumpToLabel(engine, engine.subroutines.pretextLabel);
  engine.script.saveOn = false;
}

ScriptDisplayLine buildDisplayLine(Engine& engine) {
  ScriptState& script = engine.script;
  DisplayLineBuilder line;
  bool endedAtLineEnd = true;
  // Text that begins with a letter would read as a command: in a UTF-8 or proportional game a
  // backquote in front makes it text, and is not shown.
  if ((base::scriptIsUtf8() || engine.text.proportional) && script.current() == '`') ++script.cursor;
  for (;;) {
    unsigned char byte = script.current();
    if (byte == '\n' || byte == 0) break;
    const bool utf8 = base::scriptIsUtf8();
    if (utf8 ? byte >= 0x80 : base::isSjisLeadByte(byte)) {
      int width = utf8 ? static_cast<int>(base::characterLength(script.buffer, script.cursor))
                       : script.at(script.cursor + 1) != 0 ? 2 : 1;
      std::string_view character = std::string_view(script.buffer).substr(script.cursor, width);
      script.cursor += width;
      line.append(character, script.cursor);
    } else if (engine.subroutines.textGosubOn && (byte == '@' || byte == '\\')) {
      ++script.cursor;
      line.append(std::string(1, static_cast<char>(byte)), script.cursor);
      endedAtLineEnd = false;
      break;
    } else if (byte == '$') {
      std::string value = readStrTerm(engine);
      line.append(value, script.cursor);
    } else if ((byte == '%' || byte == '?') && script.at(script.cursor - 2) != '!') {
      std::string digits = fullWidthNumber(readNumTerm(engine));
      line.append(digits, script.cursor);
    } else {
      ++script.cursor;
      line.append(std::string(1, static_cast<char>(byte)), script.cursor);
    }
  }
  // A line ending in '/' goes on in the next one, which gets the waits linepage adds.
  if (endedAtLineEnd && !line.endsWith('/')) {
    const text::TextState& text = engine.text;
    if (text.linePageMode & text::kLinePageEveryLine) line.appendWaitCharacter('\\', script.cursor);
    if (text.linePageMode & text::kLinePageNearEnd)
      line.appendWaitCharacter(text.line >= int64_t{text.lineCount} - text.pageMarginLines ? '\\' : '@', script.cursor);
  }
  return line.take();
}

void runExecutor(Engine& engine, Phase phase) {
  ScriptState& script = engine.script;
  if (phase == Phase::Define) {
    jumpToLabel(engine, "define");
    script.gameStarted = false;
  }
  skipBlanks(engine);
  bool pretextDone = false;
  int turnsToRunEndCheck = 0;
  while (!script.engineRestart) {
    if (--turnsToRunEndCheck < 0) {
      turnsToRunEndCheck = kTurnsBetweenRunEndChecks;
      engine.platform.checkRunEnd();
    }
    if (script.resetRequested) {
      resetGame(engine);
      script.resetRequested = false;
    }
    if (engine.waits.trapArmed()) engine.hooks.script.checkTraps(engine);
    // A load raises the flag for the wait it happened in; the next statement's waits start afresh.
    engine.waits.gameLoaded = false;
    unsigned char byte = script.current();
    const bool isCommand = isCommandStart(byte);
    const ResolvedCommand command = isCommand ? resolveCommandAtCursor(engine) : ResolvedCommand{};
    if (phase == Phase::Game && engine.text.column == 0 && engine.text.line == 0 && script.saveOn) {
      const bool passedOver = isSeparator(byte) || byte == ';' || byte == '*';
      const bool leavesPageEmpty = command.leavesPageEmpty || returnLeavesPageEmpty(engine, command);
      engine.hooks.script.reachSavePoint(engine, isCommand ? leavesPageEmpty : passedOver);
    }
    if (isSeparator(byte)) {
      skipSeparators(engine);
      continue;
    }
    noteStatementRead(engine, script.cursor);
    switch (byte) {
      case 0:
        scriptError(sjis("ファイルの終端に達しました。"), sjis("スクリプトエラー"));
      case '*':
        engine.nameLogs.labels.add(readLabel(engine));
        continue;
      case ';':
        script.cursor = script.lineEnd(script.cursor);
        continue;
      default:
        break;
    }
    if (byte == '[' && engine.subroutines.pretextOn) {
      enterNameBracket(engine);
      pretextDone = true;
      continue;
    }
    if (byte == kOpenNameBracket[0] && script.at(script.cursor + 1) == kOpenNameBracket[1] &&
        engine.subroutines.pretextOn && engine.text.nameBrackets && rewriteNameBrackets(script)) {
      ++script.cursor;
      enterNameBracket(engine);
      pretextDone = true;
      continue;
    }
    if (isCommand) {
      runCommandStatement(engine, command, phase);
      debugStep(engine);
      if (phase == Phase::Define && script.gameStarted) return;
      if (script.quitting) return;
      // A turn over the separators alone would look at nothing the next statement's turn does
      // not look at again.
      skipSeparators(engine);
      continue;
    }
    runDisplayStatement(engine, phase, pretextDone);
  }
}

void resetGame(Engine& engine) {
  // A load the player asked for (a step back, a quick load) ends the waits as a reset does and
  // is carried out in its place.
  if (engine.hooks.script.carryOutAskedLoad(engine)) return;
  ScriptState& script = engine.script;
  script.skipMode = false;
  script.saveOn = true;
  engine.hooks.script.resetForGame(engine);
  engine.variables.clearLocals(script.globalBorder);
  jumpToLabel(engine, "start");
  engine.callStack.clear();
  engine.hooks.script.startGameHistory(engine);
}

}  // namespace torvane::script
