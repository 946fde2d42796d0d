#pragma once
// Cutting Shift-JIS text to the fixed buffers the engine's texts live in, and the ASCII case
// folding the games' names are compared with.

#include <string>
#include <string_view>

namespace torvane::base {

// The first bytes of a Shift-JIS text, cut before a character that would not fit whole.
std::string truncateSjis(const std::string& text, size_t capacity);

// Every character two bytes wide: the bytes at even positions are all lead bytes.
bool isAllFullWidth(std::string_view text);

// Digits, '-' and blanks of an ASCII number or date in their full-width forms (０…９, －, the
// full-width space) in the script's encoding; other bytes as they are.
std::string fullWidthDigits(std::string_view ascii);

// A–Z in lower case, byte by byte, as the names of files, extensions and plug-ins compare.
std::string lowerAscii(std::string_view text);
// The extension after the last '.' of a file name, in lower case; empty without a '.'.
std::string lowerExtension(std::string_view name);

}  // namespace torvane::base
