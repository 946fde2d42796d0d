#pragma once
// Destination arguments of the general-purpose commands: a variable written with its '%' or
// '$', checked before it is read, with the command's own message when the byte is wrong.

#include <cstdint>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::script {

// How the number after '%' or '$' is read: a numeric term for most commands, an expression
// for date, time, getversion, getreg and getini.
enum class VariableNumber { Term, Expression };

// The variable after '%': reports `messageUtf8` titled `titleUtf8` when another byte stands there.
int readNumericVariable(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8 = "構文エラー",
                        VariableNumber form = VariableNumber::Term);
// The variable after '$', likewise.
int readStringVariable(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8 = "構文エラー",
                       VariableNumber form = VariableNumber::Term);

// The colour #rrggbb at the ScriptCursor's '#' (six hexadecimal digits must follow), and the
// blanks after it; 0xRRGGBB.
int32_t readColourAtHash(Engine& engine);
// A colour written #rrggbb; reports `messageUtf8` titled `titleUtf8` when the '#' is missing.
int32_t readColourArgument(Engine& engine, std::string_view messageUtf8, std::string_view titleUtf8 = "エラー");

// A number as atoi reads it: leading blanks, an optional sign, digits; 0 when there are none.
int32_t textToNumber(std::string_view text);

}  // namespace torvane::script
