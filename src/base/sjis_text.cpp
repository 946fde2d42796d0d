/*
 * Cuts, tests and converts script text character by character, following the script encoding set
 * for the process where that matters. The case folding works on single bytes and changes A to Z
 * alone.
 */
#include "base/sjis_text.h"

#include "base/cp932.h"

namespace torvane::base {

std::string truncateSjis(const std::string& text, size_t capacity) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = characterLength(text, end);
    // With a capacity of 3, two two-byte characters are cut to 2 bytes instead of splitting the
    // second.
    if (end + width > capacity) break;
    end += width;
  }
  return text.substr(0, end);
}

// An empty text counts as all full-width in both encodings.
bool isAllFullWidth(std::string_view text) {
  if (scriptIsUtf8()) {
    for (size_t i = 0; i < text.size(); i += characterLength(text, i))
      if (isHalfWidthCodePoint(characterCodePoint(text, i))) return false;
    return true;
  }
  for (size_t i = 0; i < text.size(); i += 2)
    if (!isSjisLeadByte(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lowered;
}

std::string lowerExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : lowerAscii(name.substr(dot + 1));
}

std::string fullWidthDigits(std::string_view ascii) {
  std::string text;
  for (char byte : ascii) {
    if (byte >= '0' && byte <= '9') {
      text += '\x82';
      // '7' becomes 0x82 0x56, since 0x4F + 7 = 0x56.
      text += static_cast<char>(0x4F + (byte - '0'));  // ０ ... ９
    } else if (byte == '-') {
      text += "\x81\x7C";  // －
    } else if (byte == ' ') {
      text += "\x81\x40";  // the full-width space
    } else {
      text += byte;
    }
  }
  // The full-width forms above are spelled in Shift-JIS, so a UTF-8 script needs them converted.
  return scriptIsUtf8() ? sjisToUtf8(text) : text;
}

}  // namespace torvane::base
