// mov3 ... mov10, movl, add, sub, mul, div, mod, inc, dec, rnd, rnd2, sin, cos, tan.

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <cmath>
#include <limits>

namespace torvane::script {

using base::sjis;

namespace {

int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// The shape of most of these commands: %var, num; the variable gets f(old, num), then limits.
template <typename Operation>
void updateVariable(Engine& engine, const char* messageUtf8, Operation operation) {
  int variable = readNumericVariable(engine, messageUtf8);
  expectComma(engine);
  int32_t operand = readNumExpr(engine);
  engine.variables.setNum(variable, operation(engine.variables.getNum(variable), operand));
  engine.variables.applyLimits();
}

template <int Count>
void movManyCommand(Engine& engine) {
  static const std::string message = "mov" + std::to_string(Count) + "の第一引数は数字変数です。";
  int first = readNumericVariable(engine, message);
  for (int i = 0; i < Count; ++i) {
    expectComma(engine);
    engine.variables.setNum(first + i, readNumExpr(engine));
  }
  engine.variables.applyLimits();
}

void movlCommand(Engine& engine) {
  if (skipBlanks(engine) != '?') scriptError(sjis("movlの第一引数は?数字です。"), sjis("エラー"));
  ++engine.script.cursor;
  ArrayRef row = readArrayRef(engine, ArrayRefMode::Row);
  int lastMaximum = engine.variables.findArray(row.number)->maxIndex.back();
  row.subscripts.push_back(0);
  for (int last = 0; last <= lastMaximum; ++last) {
    expectComma(engine);
    row.subscripts.back() = last;
    engine.variables.setElement(row.number, row.subscripts, readNumExpr(engine));
  }
}

void addCommand(Engine& engine) {
  ScriptState& script = engine.script;
  if (skipBlanks(engine) == '$') {
    ++script.cursor;
    int variable = readVariableNumber(engine);
    expectComma(engine);
    std::string text = engine.variables.getStr(variable) + readStrTerm(engine);
    engine.variables.setStr(variable, std::move(text));
    return;
  }
  updateVariable(engine, "addの第一引数は数字／文字変数です。",
                 [](int32_t value, int32_t operand) { return wrap(int64_t{value} + operand); });
}

void subCommand(Engine& engine) {
  updateVariable(engine, "subの第一引数は数字変数です。",
                 [](int32_t value, int32_t operand) { return wrap(int64_t{value} - operand); });
}

void mulCommand(Engine& engine) {
  updateVariable(engine, "mulの第一引数は数字変数です。",
                 [](int32_t value, int32_t operand) { return wrap(int64_t{value} * operand); });
}

void divCommand(Engine& engine) {
  updateVariable(engine, "divの第一引数は数字変数です。", [](int32_t value, int32_t divisor) {
    if (divisor == 0) scriptError(sjis("０で除算しました。"), sjis("０除算エラー"));
    return wrap(int64_t{value} / divisor);  // the smallest value divided by -1 wraps
  });
}

void modCommand(Engine& engine) {
  updateVariable(engine, "modの第一引数は数字変数です。", [](int32_t value, int32_t divisor) {
    if (divisor == 0) scriptError(sjis("０で剰余演算しました。"), sjis("０除算エラー"));
    return wrap(int64_t{value} % divisor);
  });
}

void stepVariable(Engine& engine, const char* messageUtf8, int32_t step) {
  int variable = readNumericVariable(engine, messageUtf8);
  engine.variables.setNum(variable, wrap(int64_t{engine.variables.getNum(variable)} + step));
  engine.variables.applyLimits();
}

void incCommand(Engine& engine) { stepVariable(engine, "incの引数は数字変数です。", 1); }

void decCommand(Engine& engine) { stepVariable(engine, "decの引数は数字変数です。", -1); }

// A range of no values (a modulo by 0) gives 0.
int32_t randomBelow(Engine& engine, int64_t range) { return range == 0 ? 0 : wrap(engine.nextRandom() % range); }

void rndCommand(Engine& engine) {
  updateVariable(engine, "rndの第一引数は数字変数です。",
                 [&engine](int32_t, int32_t range) { return randomBelow(engine, range); });
}

void rnd2Command(Engine& engine) {
  int variable = readNumericVariable(engine, "rnd2の第一引数は数字変数です。");
  expectComma(engine);
  int32_t low = readNumExpr(engine);
  expectComma(engine);
  int32_t high = readNumExpr(engine);
  int64_t range = int64_t{high} - low + 1;
  engine.variables.setNum(variable, range == 0 ? 0 : wrap(low + randomBelow(engine, range)));
  engine.variables.applyLimits();
}

// The function of the angle in degrees, times 1000, rounded half away from zero.
template <typename Function>
int32_t fixedPoint(Function function, int32_t degrees) {
  double value = std::round(function(degrees * 3.1415927 / 180.0) * 1000.0);
  constexpr double kLargest = std::numeric_limits<int32_t>::max();
  constexpr double kSmallest = std::numeric_limits<int32_t>::min();
  if (!(value <= kLargest)) return std::numeric_limits<int32_t>::max();
  if (value < kSmallest) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void sinCommand(Engine& engine) {
  updateVariable(engine, "sinの第一引数は数字変数です。",
                 [](int32_t, int32_t degrees) { return fixedPoint([](double x) { return std::sin(x); }, degrees); });
}

void cosCommand(Engine& engine) {
  updateVariable(engine, "cosの第一引数は数字変数です。",
                 [](int32_t, int32_t degrees) { return fixedPoint([](double x) { return std::cos(x); }, degrees); });
}

// At 90 degrees (and every 180 from there) the tangent has no value; it takes the largest one,
// the sign it has just below the pole.
void tanCommand(Engine& engine) {
  updateVariable(engine, "tanの第一引数は数字変数です。", [](int32_t, int32_t degrees) {
    if (((int64_t{degrees} % 180) + 180) % 180 == 90) return std::numeric_limits<int32_t>::max();
    return fixedPoint([](double x) { return std::tan(x); }, degrees);
  });
}

constexpr CommandRow kRows[] = {
    {"add", addCommand, kLeavesPageEmpty},            // add a number, or append a text to a string variable
    {"cos", cosCommand, kLeavesPageEmpty},            // %var = 1000 × cosine of the degrees
    {"dec", decCommand, kLeavesPageEmpty},            // subtract 1
    {"div", divCommand, kLeavesPageEmpty},            // divide, dropping the remainder
    {"inc", incCommand, kLeavesPageEmpty},            // add 1
    {"mod", modCommand, kLeavesPageEmpty},            // the remainder of a division
    {"mov10", movManyCommand<10>, kLeavesPageEmpty},  // ten values into ten variables in a row
    {"mov3", movManyCommand<3>, kLeavesPageEmpty},    // three values into three variables in a row
    {"mov4", movManyCommand<4>, kLeavesPageEmpty},    // four values into four variables in a row
    {"mov5", movManyCommand<5>, kLeavesPageEmpty},    // five values into five variables in a row
    {"mov6", movManyCommand<6>, kLeavesPageEmpty},    // six values into six variables in a row
    {"mov7", movManyCommand<7>, kLeavesPageEmpty},    // seven values into seven variables in a row
    {"mov8", movManyCommand<8>, kLeavesPageEmpty},    // eight values into eight variables in a row
    {"mov9", movManyCommand<9>, kLeavesPageEmpty},    // nine values into nine variables in a row
    {"movl", movlCommand, kLeavesPageEmpty},          // fill one row of an array
    {"mul", mulCommand, kLeavesPageEmpty},            // multiply
    {"rnd", rndCommand, kLeavesPageEmpty},            // a random number from 0 to n - 1
    {"rnd2", rnd2Command, kLeavesPageEmpty},          // a random number from a to b
    {"sin", sinCommand, kLeavesPageEmpty},            // %var = 1000 × sine of the degrees
    {"sub", subCommand, kLeavesPageEmpty},            // subtract
    {"tan", tanCommand, kLeavesPageEmpty},            // %var = 1000 × tangent of the degrees
};

}  // namespace

std::span<const CommandRow> arithmeticCommands() { return kRows; }

}  // namespace torvane::script
