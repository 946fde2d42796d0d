// len, mid, cmp, itoa, itoa2, atoi, split.

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>

namespace torvane::script {

using base::sjis;

namespace {

void lenCommand(Engine& engine) {
  int variable = readNumericVariable(engine, "lenの第一引数は数字変数です。");
  expectComma(engine);
  engine.variables.setNum(variable, static_cast<int32_t>(readStrTerm(engine).size()));
}

void midCommand(Engine& engine) {
  int variable = readStringVariable(engine, "midの第一引数は文字変数です。");
  expectComma(engine);
  std::string text = readStrTerm(engine);
  expectComma(engine);
  // A negative start or count counts as 0.
  int64_t start = std::max(readNumExpr(engine), 0);
  expectComma(engine);
  int64_t count = std::max(readNumExpr(engine), 0);
  std::string part = start >= static_cast<int64_t>(text.size()) ? std::string() : text.substr(start, count);
  engine.variables.setStr(variable, std::move(part));
}

void cmpCommand(Engine& engine) {
  int variable = readNumericVariable(engine, "cmpの第一引数は数字変数です。");
  expectComma(engine);
  std::string first = readStrTerm(engine);
  expectComma(engine);
  std::string second = readStrTerm(engine);
  int compared = first.compare(second);  // byte by byte as unsigned bytes
  engine.variables.setNum(variable, compared < 0 ? -1 : compared > 0 ? 1 : 0);
}

void writeDecimal(Engine& engine, bool fullWidth) {
  int variable = readStringVariable(engine, "itoaの第一引数は文字変数です。");
  expectComma(engine);
  std::string decimal = std::to_string(readNumExpr(engine));
  engine.variables.setStr(variable, fullWidth ? base::fullWidthDigits(decimal) : decimal);
}

void itoaCommand(Engine& engine) { writeDecimal(engine, false); }

void itoa2Command(Engine& engine) { writeDecimal(engine, true); }

void atoiCommand(Engine& engine) {
  int variable = readNumericVariable(engine, "atoiの第一引数は数字変数です。");
  expectComma(engine);
  engine.variables.setNum(variable, textToNumber(readStrTerm(engine)));
}

// The fields between delimiter bytes; a two-byte character is never cut.
std::vector<std::string> splitFields(const std::string& text, char delimiter) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (base::isSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      fields.back().append(text, i, 2);
      ++i;
    } else if (text[i] == delimiter) {
      fields.emplace_back();
    } else {
      fields.back() += text[i];
    }
  }
  return fields;
}

void splitCommand(Engine& engine) {
  ScriptState& script = engine.script;
  std::string text = readStrTerm(engine);
  expectComma(engine);
  std::string delimiter = readStrTerm(engine);
  if (delimiter.size() != 1) scriptError(sjis("splitの分割文字は一文字です"), sjis("エラー"));
  std::vector<std::string> fields = splitFields(text, delimiter[0]);
  for (size_t field = 0; skipBlanks(engine) == ','; ++field) {
    expectComma(engine);
    unsigned char kind = script.current();
    if (kind != '$' && kind != '%')
      scriptError(sjis("splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"), sjis("エラー"));
    ++script.cursor;
    int variable = readVariableNumber(engine);
    const std::string value = field < fields.size() ? fields[field] : std::string();
    if (kind == '$') engine.variables.setStr(variable, value);
    else engine.variables.setNum(variable, textToNumber(value));
  }
}

constexpr CommandRow kRows[] = {
    {"atoi", atoiCommand, kLeavesPageEmpty},    // %var = the number a text begins with
    {"cmp", cmpCommand, kLeavesPageEmpty},      // %var = 0 when two texts are equal, -1 or 1 by their order
    {"itoa", itoaCommand, kLeavesPageEmpty},    // $var = a number written in digits
    {"itoa2", itoa2Command, kLeavesPageEmpty},  // $var = a number written in full-width digits
    {"len", lenCommand, kLeavesPageEmpty},      // %var = the length of a text in bytes
    {"mid", midCommand, kLeavesPageEmpty},      // $var = part of a text: from a byte position, so many bytes
    {"split", splitCommand, kLeavesPageEmpty},  // cut a text at a delimiter into the variables that follow
};

}  // namespace

std::span<const CommandRow> stringCommands() { return kRows; }

}  // namespace torvane::script
