#pragma once
// The readers every command shares. They read straight from the ScriptBuffer at the
// ScriptCursor, advance past what they read and (except where said) the blanks after it.

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::script {

inline constexpr int kMaxTokenLength = 254;
inline constexpr int kMaxLiteralLength = 510;
inline constexpr int kMaxNumberDigits = 18;
// Terms nest through indirect variables, subscripts and conditional strings; a runaway nesting
// is refused before it exhausts the machine stack.
inline constexpr int kMaxNesting = 200;

inline bool isBlank(unsigned char byte) { return byte == ' ' || byte == '\t'; }
// Advances over blanks and tabs; gives the byte it stops at.
unsigned char skipBlanks(Engine& engine);
unsigned char skipBlanksAndNewlines(Engine& engine);
// Requires a comma (after blanks), steps over it and the blanks after it.
void expectComma(Engine& engine);
// A name token, lower case, possibly empty.
std::string readToken(Engine& engine);

int32_t readNumTerm(Engine& engine);
std::string readStrTerm(Engine& engine);
int32_t readNumExpr(Engine& engine);
// A comma, then a numeric expression: the shape of most arguments after the first.
int32_t readNumAfterComma(Engine& engine);
// The six hexadecimal digits of a colour (after its '#'), as 0xRRGGBB.
int32_t parseColor(const char* sixDigits);

// An array reference after its '?': the number and the subscripts.
enum class ArrayRefMode { Unchecked, Element, Row };
struct ArrayRef {
  int number = 0;
  std::vector<int> subscripts;
};
ArrayRef readArrayRef(Engine& engine, ArrayRefMode mode);

// The number of the variable written after '%' or '$' (the caller stepped over that byte).
int readVariableNumber(Engine& engine);

}  // namespace torvane::script
