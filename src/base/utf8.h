#pragma once
// Reading and writing UTF-8 strictly: the shortest form only, no surrogate halves, nothing past
// U+10FFFF. Script text that breaks these rules is refused where it is loaded, so the rest of
// the engine walks only well-formed text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::base {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct Utf8Character {
  char32_t codePoint = 0;
  size_t length = 0;  // 0 when the bytes at the position are not a well-formed sequence
};

// The character that starts at `at`.
Utf8Character decodeUtf8(std::string_view text, size_t at);
// The bytes of the character at `at`: its sequence, or 1 for a byte that starts none, so a walk
// over damaged text still moves on.
size_t utf8CharacterLength(std::string_view text, size_t at);
// The offset of the first byte that does not belong to a well-formed sequence.
std::optional<size_t> findInvalidUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace torvane::base
