/*
 * Reads the arguments that need a marker byte in front, and turns text into numbers. Both variable
 * readers go through one routine that skips blanks, demands the marker and steps over it before
 * reading the number. Colours follow the same pattern with '#'. All of these move the engine's
 * shared script cursor, so callers must read arguments in the order they are written; textToNumber
 * touches only its own text.
 */
#include "script/arguments.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::script {
namespace {

int readVariable(Engine& engine, unsigned char marker, std::string_view messageUtf8, std::string_view titleUtf8,
                 VariableNumber form) {
  if (skipBlanks(engine) != marker) scriptError(base::sjis(messageUtf8), base::sjis(titleUtf8));
  ++engine.script.cursor;
  if (form == VariableNumber::Term) return readVariableNumber(engine);
  // An expression can give any integer, so its result is range-checked here before it serves as a
  // variable number.
  int number = readNumExpr(engine);
  VariableStore::checkNumber(number);
  return number;
}

}  // namespace

int readNumericVariable(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8,
                        VariableNumber form) {
  return readVariable(engine, '%', messageUtf8, titleUtf8, form);
}

int readStringVariable(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8,
                       VariableNumber form) {
  return readVariable(engine, '$', messageUtf8, titleUtf8, form);
}

int32_t readColourAtHash(Engine& engine) {
  ScriptState& script = engine.script;
  // The buffer ends in a NUL, which no digit matches: parseColor stops there.
  const int32_t colour = parseColor(script.buffer.c_str() + script.cursor + 1);
  // Seven bytes: the '#' and its six digits.
  script.cursor += 7;
  skipBlanks(engine);
  return colour;
}

int32_t readColourArgument(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8) {
  if (skipBlanks(engine) != '#') scriptError(base::sjis(messageUtf8), base::sjis(titleUtf8));
  return readColourAtHash(engine);
}

int32_t textToNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isBlank(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  uint32_t value = 0;  // wraps as 32-bit arithmetic does
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
  // Negating as unsigned keeps the smallest value defined: "-2147483648" gathers 2147483648 and
  // comes back unchanged as a negative.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace torvane::script
