/*
 * Decodes, measures, checks and writes UTF-8. The reading functions rest on one strict decoder,
 * whose length 0 means a malformed sequence: the walker turns that into a step of one byte, the
 * validator into the offset it reports.
 */
#include "base/utf8.h"

namespace torvane::base {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Character decodeUtf8(std::string_view text, size_t at) {
  if (at >= text.size()) return {};
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  // The first byte gives the length and the top bits of the value. E3 81 82 starts with 3, then 3
  // << 6 | 1 = 0xC1, then 0xC1 << 6 | 2 = 0x3042.
  if ((first & 0xE0) == 0xC0) length = 2, value = first & 0x1F, smallest = 0x80;
  else if ((first & 0xF0) == 0xE0) length = 3, value = first & 0x0F, smallest = 0x800;
  else if ((first & 0xF8) == 0xF0) length = 4, value = first & 0x07, smallest = 0x10000;
  else return {};
  if (at + length > text.size()) return {};
  for (size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    if (!isContinuation(byte)) return {};
    value = value << 6 | (byte & 0x3F);
  }
  // C0 80 would decode to 0, below the 0x80 where two-byte forms start, and is refused as an
  // overlong form.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

size_t utf8CharacterLength(std::string_view text, size_t at) {
  const size_t length = decodeUtf8(text, at).length;
  return length == 0 ? 1 : length;
}

std::optional<size_t> findInvalidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = decodeUtf8(text, at).length;
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

// The reverse of decodeUtf8: 0x3042 is written as E3 81 82. The caller must pass a valid code
// point.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace torvane::base
