// defsub, getparam, gettag, getret and the registrations of the special subroutines: textgosub,
// pretextgosub, rgosub, loadgosub.

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/calls.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"

#include <exception>

namespace torvane::script {

using base::sjis;

namespace {

// Reads at another place of the ScriptBuffer (the caller's arguments, the name bracket) and
// remembers where that reading stopped. An error there is reported at that place.
class ReadingElsewhere {
 public:
  ReadingElsewhere(Engine& engine, int32_t& position)
      : script_(engine.script), position_(position), exceptions_(std::uncaught_exceptions()) {
    saved_ = script_.cursor;
    script_.cursor = position_;
  }
  ~ReadingElsewhere() {
    if (std::uncaught_exceptions() > exceptions_) return;
    position_ = script_.cursor;
    script_.cursor = saved_;
  }
  ReadingElsewhere(const ReadingElsewhere&) = delete;
  ReadingElsewhere& operator=(const ReadingElsewhere&) = delete;

 private:
  ScriptState& script_;
  int32_t& position_;
  int exceptions_;
  int saved_ = 0;
};

void defsubCommand(Engine& engine) {
  std::string name = readToken(engine);
  if (!name.empty() && name[0] == '_') scriptError(sjis("defsubサブルーチンの一文字目に_は使えません。"), sjis("エラー"));
  engine.subroutines.userCommands.push_back(std::move(name));
  // Statements already resolved to a built-in of that name now call the subroutine.
  engine.script.forgetResolvedStatements();
}

// The number written after a `%` or `$` the caller must have put there: a reference.
int32_t readCallerReference(Engine& engine, unsigned char marker, const char* missingUtf8) {
  if (skipBlanks(engine) != marker) scriptError(sjis(missingUtf8), sjis("エラー"));
  ++engine.script.cursor;
  return readNumTerm(engine);
}

void readOneParameter(Engine& engine, int32_t& caller) {
  ScriptState& script = engine.script;
  VariableStore& variables = engine.variables;
  auto parameterError = [] { scriptError(sjis("getparam指定が間違っています。"), sjis("エラー")); };
  unsigned char kind = skipBlanks(engine);
  if (kind == 'i' || kind == 's') {
    ++script.cursor;
    if (script.current() != '%') parameterError();
  } else if (kind != '%' && kind != '$') {
    parameterError();
  }
  ++script.cursor;
  int number = readVariableNumber(engine);
  ReadingElsewhere atCaller(engine, caller);
  switch (kind) {
    case '$':
      if (skipBlanks(engine) == '*') variables.setStr(number, std::string(1, '*').append(readLabel(engine)));
      else variables.setStr(number, readStrTerm(engine));
      break;
    case '%':
      variables.setNum(number, readNumExpr(engine));
      break;
    case 'i':
      variables.setNum(number, readCallerReference(engine, '%', "数字変数があるべきところで数字変数がありません"));
      break;
    case 's':
      variables.setNum(number, readCallerReference(engine, '$', "文字変数があるべきところで数字変数がありません"));
      break;
  }
}

void getparamCommand(Engine& engine) {
  int32_t& returnPosition = callerPosition(engine, "getparam");
  int32_t caller = returnPosition;
  for (;;) {
    readOneParameter(engine, caller);
    if (skipBlanks(engine) != ',') break;
    expectComma(engine);
    ReadingElsewhere atCaller(engine, caller);
    expectComma(engine);
  }
  returnPosition = caller;
}

// The field of an open tag for a `$` parameter: after blanks, up to '/', ']' or the end.
std::string readTagText(Engine& engine) {
  ScriptState& script = engine.script;
  skipBlanks(engine);
  std::string field;
  for (;;) {
    unsigned char byte = script.current();
    if (byte == '/' || byte == ']' || byte == 0) break;
    int width = base::isSjisLeadByte(byte) && script.at(script.cursor + 1) != 0 ? 2 : 1;
    field.append(script.buffer, script.cursor, width);
    script.cursor += width;
  }
  return field;
}

void gettagCommand(Engine& engine) {
  ScriptState& script = engine.script;
  int32_t& returnPosition = callerPosition(engine, "gettag");
  int32_t tag = returnPosition;
  bool open = script.at(tag) == '[';
  if (open) ++tag;
  for (;;) {
    unsigned char kind = skipBlanks(engine);
    if (kind != '%' && kind != '$') scriptError(sjis("gettag指定が間違っています。"), sjis("エラー"));
    ++script.cursor;
    int number = readVariableNumber(engine);
    if (kind == '%') {
      int32_t value = 0;
      if (open) {
        ReadingElsewhere atTag(engine, tag);
        value = readNumTerm(engine);
      }
      engine.variables.setNum(number, value);
    } else {
      std::string field;
      if (open) {
        ReadingElsewhere atTag(engine, tag);
        field = readTagText(engine);
      }
      engine.variables.setStr(number, std::move(field));
    }
    if (skipBlanks(engine) != ',') break;
    ++script.cursor;
    // A tag that is absent or already closed stays where it is, so the text after it is kept.
    if (!open) continue;
    ReadingElsewhere atTag(engine, tag);
    if (skipBlanks(engine) == ']') open = false;
    ++script.cursor;
    skipBlanks(engine);
  }
  while (script.at(tag) == ']') ++tag;
  returnPosition = tag;
}

void getretCommand(Engine& engine) {
  ScriptState& script = engine.script;
  VariableStore& variables = engine.variables;
  const ReturnRegisters& registers = engine.returnRegisters;
  unsigned char kind = skipBlanks(engine);
  if (kind != '%' && kind != '?' && kind != '$')
    scriptError(sjis("getretの第一引数は数字／文字変数／配列です。"), sjis("構文エラー"));
  ++script.cursor;
  if (kind == '?') {
    ArrayRef ref = readArrayRef(engine, ArrayRefMode::Element);
    variables.setElement(ref.number, ref.subscripts, registers.ret_value);
  } else if (kind == '%') {
    variables.setNum(readVariableNumber(engine), registers.ret_value);
    variables.applyLimits();
  } else {
    variables.setStr(readVariableNumber(engine), registers.string());
  }
}

void textgosubCommand(Engine& engine) {
  engine.subroutines.textGosubLabel = readLabel(engine);
  engine.subroutines.textGosubOn = true;
}

void pretextgosubCommand(Engine& engine) {
  engine.subroutines.pretextLabel = readLabel(engine);
  engine.subroutines.pretextOn = true;
}

void rgosubCommand(Engine& engine) {
  engine.subroutines.rightClickLabel = readLabel(engine);
  engine.subroutines.rightClickMode = 2;
}

void loadgosubCommand(Engine& engine) {
  engine.subroutines.loadGosubLabel = readLabel(engine);
  engine.subroutines.loadGosubOn = true;
}

constexpr CommandRow kRows[] = {
    {"defsub", defsubCommand, kDefinitionOnly},        // make a label callable as a command of the same name
    {"getparam", getparamCommand},                     // read the arguments the user command was called with
    {"getret", getretCommand},                         // read the result left by a save, load or plug-in
    {"gettag", gettagCommand},                         // read the fields of the [name/...] bracket before the text
    {"loadgosub", loadgosubCommand, kDefinitionOnly},  // call this label after every load
    {"pretextgosub", pretextgosubCommand, kDefinitionOnly},  // call this label before every line of text
    {"rgosub", rgosubCommand, kDefinitionOnly},              // a right click calls this label
    {"textgosub", textgosubCommand, kDefinitionOnly},        // call this label at every click and page wait
};

}  // namespace

std::span<const CommandRow> subroutineCommands() { return kRows; }

}  // namespace torvane::script
