#pragma once
// The encoding of the script's text. A script is Shift-JIS unless its first file begins with
// the UTF-8 byte-order mark; every text the script makes (display text, strings, file names,
// variables, the log, saves) is then UTF-8 instead. One process plays one script, so the
// loader sets the encoding once for everything that reads or writes script text.

#include <cstddef>
#include <string>
#include <string_view>

namespace torvane::base {

// Which bytes belong together, so that a second byte of a pair is never taken for ']' or a
// letter.
enum class TextEncoding { ShiftJis, Utf8 };

TextEncoding scriptEncoding();
void setScriptEncoding(TextEncoding encoding);
inline bool scriptIsUtf8() { return scriptEncoding() == TextEncoding::Utf8; }

// The bytes of the character of script text at `at`.
size_t characterLength(std::string_view text, size_t at);
// The Unicode code point of that character (U+FFFD where it has none).
char32_t characterCodePoint(std::string_view text, size_t at);

// Characters Shift-JIS spells with one byte — ASCII and the half-width katakana — take half a
// cell of the text window; every other character takes a whole one.
constexpr bool isHalfWidthCodePoint(char32_t character) {
  return character < 0x80 || (character >= 0xFF61 && character <= 0xFF9F);
}

// The length of a text in half-width units: what its Shift-JIS form counts in bytes, so a
// game converted to UTF-8 counts and cuts its strings exactly as before.
size_t halfWidthUnits(std::string_view text);

// Script text to and from the UTF-8 of file names, dialogs, dumps and stderr.
std::string scriptToUtf8(std::string_view text);
// Characters Shift-JIS cannot spell become '?' in a Shift-JIS script.
std::string utf8ToScript(std::string_view utf8);

}  // namespace torvane::base
