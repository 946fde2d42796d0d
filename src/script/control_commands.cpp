// goto, gosub, return, noreturn, for, next, break, if, notif, skip, jumpf, jumpb, tablegoto,
// labelexist: the commands that move the ScriptCursor.

#include "base/cp932.h"
#include "base/wrap.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/calls.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"

namespace torvane::script {

using base::sjis;

namespace {

constexpr int kLoopFrameSize = 4;

// The four entries of the loop frame on top of the CallStack, bottom to top.
struct LoopFrame {
  int variable;
  int32_t end;
  int32_t step;
  int32_t body;  // where the loop body begins
};

LoopFrame requireLoopFrame(Engine& engine, const char* mismatchUtf8) {
  CallStack& stack = engine.callStack;
  // A frame that is not complete (a noreturn took its top) is refused, never read below.
  if (stack.depth() < kLoopFrameSize || stack.top() > 0) scriptError(sjis(mismatchUtf8), sjis("スタックエラー"));
  return {stack.fromTop(3), stack.fromTop(2), stack.fromTop(1), -stack.top()};
}

bool loopIsOver(int32_t value, int32_t end, int32_t step) {
  return (value > end && step > 0) || (value < end && step < 0);
}


// Statement by statement to the first one that begins with `next`, whichever loop it belongs
// to; the cursor ends after that `next` (or at the end of the ScriptBuffer).
void scanToNext(Engine& engine) {
  ScriptState& script = engine.script;
  for (;;) {
    skipBlanks(engine);
    if (readToken(engine) == "next") return;
    while (script.current() != ':' && script.current() != '\n' && script.current() != 0) ++script.cursor;
    if (script.current() == 0) return;
    ++script.cursor;
  }
}

void skipRestOfLine(ScriptState& script) {
  while (script.current() != '\n' && script.current() != 0) ++script.cursor;
  if (script.current() == '\n') ++script.cursor;
}

std::string lowerCaseName(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80) i += base::characterLength(name, i) - 1;
    else if (byte >= 'A' && byte <= 'Z') name[i] = static_cast<char>(byte + 32);
  }
  return name;
}

void gotoCommand(Engine& engine) { jumpToLabelAtCursor(engine); }

void gosubCommand(Engine& engine) {
  constexpr std::string_view kOverflow = "gosub文のせいでスタックが溢れました。";
  engine.callStack.requireRoom(1, kOverflow);  // before the label is read
  callLabel(engine, readLabel(engine), kOverflow);
}

void returnCommand(Engine& engine) {
  CallStack& stack = engine.callStack;
  // A loop frame on top is a mismatch too: its entry is no place to return to.
  if (stack.empty() || stack.top() <= 0)
    scriptError(sjis("returnとgosub文が正しく対応していません。"), sjis("スタックエラー"));
  engine.script.cursor = stack.pop();
  Subroutines& subroutines = engine.subroutines;
  if (!subroutines.subroutineEntered) return;
  // Back from the right-click subroutine: the interrupted wait runs again.
  subroutines.subroutineEntered = false;
  if (subroutines.lastWaitKind == WaitKind::Click) engine.hooks.script.displayText(engine, "@");
  if (subroutines.lastWaitKind == WaitKind::Page) engine.hooks.script.displayText(engine, "\\");
}

void noreturnCommand(Engine& engine) {
  if (engine.callStack.empty())
    scriptError(sjis("noreturnとgosub文が正しく対応していません。"), sjis("スタックエラー"));
  engine.callStack.drop(1);
}

void forCommand(Engine& engine) {
  ScriptState& script = engine.script;
  CallStack& stack = engine.callStack;
  constexpr std::string_view kOverflow = "for文のせいでスタックが溢れました。";
  stack.requireRoom(kLoopFrameSize, kOverflow);  // before the arguments are read
  auto formatError = [] {
    scriptError(sjis("for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"), sjis("構文エラー"));
  };
  if (skipBlanks(engine) != '%') formatError();
  ++script.cursor;
  int variable = readVariableNumber(engine);
  if (skipBlanks(engine) != '=') formatError();
  ++script.cursor;
  engine.variables.setNum(variable, readNumExpr(engine));
  engine.variables.applyLimits();
  if (readToken(engine) != "to") formatError();
  int32_t end = readNumExpr(engine);
  int32_t step = 1;
  if (skipBlanks(engine) == 's') {
    if (readToken(engine) != "step") formatError();
    step = readNumExpr(engine);
  }
  stack.push({variable, end, step, -script.cursor}, kOverflow);
  if (loopIsOver(engine.variables.getNum(variable), end, step)) {
    stack.drop(kLoopFrameSize);
    scanToNext(engine);
  }
}

void nextCommand(Engine& engine) {
  LoopFrame frame = requireLoopFrame(engine, "next文とfor文が正しく対応していません。");
  VariableStore& variables = engine.variables;
  const int64_t next = int64_t{variables.getNum(frame.variable)} + frame.step;
  variables.setNum(frame.variable, base::wrap32(next));
  variables.applyLimits();
  // A next value beyond the 32-bit range has passed any end value; the variable keeps the
  // wrapped sum, as an add would leave it.
  const bool passedTheRange = next != base::wrap32(next);
  if (passedTheRange || loopIsOver(variables.getNum(frame.variable), frame.end, frame.step)) {
    engine.callStack.drop(kLoopFrameSize);
    return;
  }
  engine.script.cursor = frame.body;
}

void breakCommand(Engine& engine) {
  requireLoopFrame(engine, "break文とfor文が正しく対応していません。");
  if (skipBlanks(engine) == '*') {
    std::string label = readLabel(engine);
    engine.callStack.drop(kLoopFrameSize);
    jumpToLabel(engine, label);
    return;
  }
  scanToNext(engine);
  engine.callStack.drop(kLoopFrameSize);
}

[[noreturn]] void conditionError() { scriptError(sjis("if条件式が間違っています。"), sjis("エラー")); }

void refuseInDefineBlock(Engine& engine, const char* messageUtf8) {
  if (!engine.script.gameStarted) scriptError(sjis(messageUtf8), sjis("エラー"));
}

enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, None };

Comparison readComparison(Engine& engine) {
  ScriptState& script = engine.script;
  unsigned char byte = skipBlanks(engine);
  ++script.cursor;
  auto followedBy = [&](unsigned char next) {
    if (script.current() != next) return false;
    ++script.cursor;
    return true;
  };
  switch (byte) {
    case '=':
      followedBy('=');
      return Comparison::Equal;
    case '!':
      return followedBy('=') ? Comparison::NotEqual : Comparison::None;
    case '<':
      if (followedBy('=')) return Comparison::LessOrEqual;
      return followedBy('>') ? Comparison::NotEqual : Comparison::Less;
    case '>':
      return followedBy('=') ? Comparison::GreaterOrEqual : Comparison::Greater;
    default:
      conditionError();
  }
}

// `previous` is what a lone `!` leaves as the result.
bool readCondition(Engine& engine, bool previous) {
  unsigned char first = skipBlanks(engine);
  if (first == 'f' || first == 'l') {
    std::string keyword = readToken(engine);
    if (keyword == "fchk") {
      refuseInDefineBlock(engine, "fchk条件式は、定義ブロックでは使えません。");
      return engine.nameLogs.files.contains(save::normaliseLoggedFileName(readStrTerm(engine)));
    }
    if (keyword == "lchk") {
      refuseInDefineBlock(engine, "lchk条件式は、定義ブロックでは使えません。");
      return engine.nameLogs.labels.contains(lowerCaseName(readLabel(engine)));
    }
    conditionError();
  }
  int order = 0;
  Comparison comparison;
  if (first == '"' || first == '$') {
    std::string left = readStrTerm(engine);
    comparison = readComparison(engine);
    std::string right = readStrTerm(engine);
    int compared = left.compare(right);  // unsigned bytes, as char_traits<char> compares
    order = compared < 0 ? -1 : compared > 0;
  } else {
    int32_t left = readNumExpr(engine);
    comparison = readComparison(engine);
    int32_t right = readNumExpr(engine);
    order = left < right ? -1 : left > right;
  }
  switch (comparison) {
    case Comparison::Equal: return order == 0;
    case Comparison::NotEqual: return order != 0;
    case Comparison::Less: return order < 0;
    case Comparison::LessOrEqual: return order <= 0;
    case Comparison::Greater: return order > 0;
    case Comparison::GreaterOrEqual: return order >= 0;
    case Comparison::None: break;
  }
  return previous;
}

// Runs the rest of the statement when every condition comes out as `wanted`; the first that
// does not skips the rest of the line.
void runConditional(Engine& engine, bool wanted) {
  ScriptState& script = engine.script;
  bool result = false;
  for (;;) {
    result = readCondition(engine, result);
    if (result != wanted) {
      skipRestOfLine(script);
      return;
    }
    if (skipBlanks(engine) != '&') return;
    ++script.cursor;
    if (script.current() == '&') ++script.cursor;
  }
}

void ifCommand(Engine& engine) { runConditional(engine, true); }

void notifCommand(Engine& engine) { runConditional(engine, false); }

void skipCommand(Engine& engine) {
  ScriptState& script = engine.script;
  int32_t count = readNumExpr(engine);
  auto outOfScript = [] { scriptError(sjis("SKIPがスクリプトの範囲を飛び出しました。"), sjis("構文エラー")); };
  if (count > 0) {
    for (int32_t i = 0; i < count; ++i) {
      while (script.current() != '\n') {
        if (script.current() == 0) outOfScript();
        ++script.cursor;
      }
      ++script.cursor;
    }
  } else if (count < 0) {
    if (script.current() == '\n') --script.cursor;
    for (int64_t i = 0; i < 1 - static_cast<int64_t>(count); ++i) {
      while (script.at(script.cursor) != '\n') {
        if (--script.cursor <= 0) outOfScript();
      }
      if (--script.cursor <= 0) outOfScript();
    }
    ++script.cursor;
  }
}

void jumpfCommand(Engine& engine) {
  ScriptState& script = engine.script;
  for (int at = script.cursor; at < script.length(); ++at) {
    if (script.at(at) == '~') {
      script.cursor = at + 1;
      return;
    }
  }
  scriptError(sjis("jumpf命令が~を見つけられませんでした。"), sjis("エラー"));
}

void jumpbCommand(Engine& engine) {
  ScriptState& script = engine.script;
  for (int at = std::min(script.cursor, script.length() - 1); at >= 0; --at) {
    if (script.at(at) == '~') {
      script.cursor = at + 1;
      return;
    }
  }
  scriptError(sjis("jumpb命令が~を見つけられませんでした。"), sjis("エラー"));
}

void tablegotoCommand(Engine& engine) {
  int32_t skipped = readNumExpr(engine);
  for (int32_t i = 0; i < skipped; ++i) {
    expectComma(engine);
    readLabel(engine);
  }
  expectComma(engine);
  jumpToLabelAtCursor(engine);
}

void labelexistCommand(Engine& engine) {
  int variable = readNumericVariable(engine, "labelexistの第一引数は数字変数です。", "エラー");
  expectComma(engine);
  engine.variables.setNum(variable, findLabel(engine, readLabel(engine)) >= 0 ? 1 : 0);
}

constexpr CommandRow kRows[] = {
    {"break", breakCommand, kLeavesPageEmpty},  // leave the innermost for loop, after its next or at a label
    {"for", forCommand, kLeavesPageEmpty},      // for %var = from to end [step n]: a counted loop up to its next
    {"gosub", gosubCommand, kLeavesPageEmpty},  // call a subroutine; return comes back here
    {"goto", gotoCommand, kLeavesPageEmpty},    // jump to a label
    {"if", ifCommand, kLeavesPageEmpty},        // run the rest of the line when every condition holds
    {"jumpb", jumpbCommand, kLeavesPageEmpty},  // jump back to just after the previous ~
    {"jumpf", jumpfCommand, kLeavesPageEmpty},  // jump forward to just after the next ~
    {"labelexist", labelexistCommand},          // %var = 1 when the label exists
    {"next", nextCommand, kLeavesPageEmpty},    // end of a for loop's body: step and go round again
    {"noreturn", noreturnCommand},              // forget the innermost return position
    {"notif", notifCommand, kLeavesPageEmpty},  // run the rest of the line when no condition holds
    {"return", returnCommand},                  // back from a subroutine
    {"skip", skipCommand, kLeavesPageEmpty},    // continue so many lines further down (or up, when negative)
    {"tablegoto", tablegotoCommand, kLeavesPageEmpty},  // jump to the label chosen by a number (0 is the first)
};

}  // namespace

std::span<const CommandRow> controlCommands() { return kRows; }

}  // namespace torvane::script
