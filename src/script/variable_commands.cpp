// mov, dim, intlimit, numalias, stralias: assignment and the definitions of the variable store.

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::script {

using base::sjis;

namespace {

// The sigil picks the store: % numeric, $ string, ? array element. In each case the target is read
// before the comma and the value after it, so target and value are taken from the script in
// written order.
void movCommand(Engine& engine) {
  ScriptState& script = engine.script;
  unsigned char kind = skipBlanks(engine);
  if (kind != '%' && kind != '$' && kind != '?')
    scriptError(sjis("movの第一引数は数字／文字変数／配列です。"), sjis("構文エラー"));
  ++script.cursor;
  if (kind == '?') {
    ArrayRef ref = readArrayRef(engine, ArrayRefMode::Element);
    expectComma(engine);
    engine.variables.setElement(ref.number, ref.subscripts, readNumExpr(engine));
    return;
  }
  int number = readVariableNumber(engine);
  expectComma(engine);
  if (kind == '$') {
    engine.variables.setStr(number, readStrTerm(engine));
    return;
  }
  engine.variables.setNum(number, readNumExpr(engine));
  // The clamps set by intlimit are applied only on this path, after the raw value is stored; the
  // string and array branches have returned by now.
  engine.variables.applyLimits();
}

void dimCommand(Engine& engine) {
  if (skipBlanks(engine) != '?') scriptError(sjis("Dim文の第一引数は~数字です。"), sjis("エラー"));
  ++engine.script.cursor;
  // The subscripts here are the highest indices of a new array, not a position in an existing one,
  // hence Unchecked: dim ?3[4][9] declares array 3 with maxima 4 and 9.
  ArrayRef ref = readArrayRef(engine, ArrayRefMode::Unchecked);
  engine.variables.declareArray(ref.number, ref.subscripts);
}

void intlimitCommand(Engine& engine) {
  int number = readNumExpr(engine);
  expectComma(engine);
  // Each argument is read in its own statement because C++ does not fix the order in which the
  // arguments of one call are evaluated.
  int32_t minimum = readNumExpr(engine);
  expectComma(engine);
  int32_t maximum = readNumExpr(engine);
  engine.variables.setLimits(number, minimum, maximum);
}

template <typename Value, typename ReadValue>
void defineAlias(Engine& engine, AliasTable<Value>& table, const char* tooManyUtf8, const char* kindUtf8,
                 ReadValue readValue) {
  if (table.size() >= kMaxAliases) scriptError(sjis(tooManyUtf8), sjis("エラー"));
  std::string name = readToken(engine);
  // AliasTable::add does not look for duplicates: its index would keep the first entry while the
  // list grew by a second, so the name is checked here.
  if (table.contains(name)) scriptError(sjis(kindUtf8) + name + sjis("が二重定義されています。"), sjis("エラー"));
  expectComma(engine);
  table.add(std::move(name), readValue(engine));
}

void numaliasCommand(Engine& engine) {
  defineAlias(engine, engine.variables.numAliases, "数字エイリアスが多すぎます。", "数字エイリアス", readNumExpr);
}

void straliasCommand(Engine& engine) {
  defineAlias(engine, engine.variables.strAliases, "文字列エイリアスが多すぎます。", "文字列エイリアス", readStrTerm);
}

constexpr CommandRow kRows[] = {
    {"dim", dimCommand, kDefinitionOnly},            // declare an array: dim ?n[max]...
    {"intlimit", intlimitCommand, kDefinitionOnly},  // clamp a numeric variable: intlimit n, min, max
    {"mov", movCommand, kLeavesPageEmpty},           // assign a number, a string or an array element
    {"numalias", numaliasCommand, kDefinitionOnly},  // name a number
    {"stralias", straliasCommand, kDefinitionOnly},  // name a string
};

}  // namespace

// The span points into a constant array of static lifetime, so callers may keep it.
std::span<const CommandRow> variableCommands() { return kRows; }

}  // namespace torvane::script
