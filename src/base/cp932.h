#pragma once
// Shift-JIS (code page 932) at the edges of the engine. Inside, text stays Shift-JIS bytes;
// it becomes Unicode only for glyphs, the window title, message boxes, stderr and file names.

#include "base/text_encoding.h"

#include <string>
#include <string_view>

namespace torvane::base {

// First byte of a two-byte Shift-JIS character.
constexpr bool isSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The bytes of the character at `at`: two for a lead byte that has its trail, else one.
constexpr size_t sjisCharacterLength(std::string_view text, size_t at) {
  return isSjisLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The Unicode code point of one Shift-JIS character (`trail` is ignored for single bytes);
// U+FFFD when the pair has no mapping.
char32_t sjisCodePoint(unsigned char lead, unsigned char trail);

std::string sjisToUtf8(std::string_view sjis);
// Characters that code page 932 cannot spell become '?'; invalid UTF-8 bytes likewise.
std::string utf8ToSjis(std::string_view utf8);

// Shorthand for engine texts written as UTF-8 literals in the source (messages, titles): in
// the script's encoding, as the texts they are compared with and shown beside.
inline std::string sjis(std::string_view utf8) { return utf8ToScript(utf8); }

}  // namespace torvane::base
