/*
 * Holds the one encoding setting of the process and sends each question about script text to the
 * Shift-JIS or UTF-8 routines accordingly. The setting must be made before script text is measured
 * or converted, because these functions do not look for the encoding in the text.
 */
#include "base/text_encoding.h"

#include "base/cp932.h"
#include "base/utf8.h"

namespace torvane::base {
namespace {

TextEncoding currentEncoding = TextEncoding::ShiftJis;

}  // namespace

TextEncoding scriptEncoding() { return currentEncoding; }

void setScriptEncoding(TextEncoding encoding) { currentEncoding = encoding; }

size_t characterLength(std::string_view text, size_t at) {
  return scriptIsUtf8() ? utf8CharacterLength(text, at) : sjisCharacterLength(text, at);
}

char32_t characterCodePoint(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (scriptIsUtf8()) {
    const Utf8Character character = decodeUtf8(text, at);
    return character.length == 0 ? U'\uFFFD' : character.codePoint;
  }
  const auto lead = static_cast<unsigned char>(text[at]);
  // A one-byte character is looked up with 0 as its second byte.
  return sjisCodePoint(lead, sjisCharacterLength(text, at) == 2 ? static_cast<unsigned char>(text[at + 1]) : 0);
}

size_t halfWidthUnits(std::string_view text) {
  if (!scriptIsUtf8()) return text.size();
  size_t units = 0;
  // An ASCII letter and a kanji make 1 + 2 = 3 units, though they take 1 + 3 = 4 bytes in UTF-8.
  for (size_t at = 0; at < text.size(); at += utf8CharacterLength(text, at))
    units += isHalfWidthCodePoint(characterCodePoint(text, at)) ? 1 : 2;
  return units;
}

std::string scriptToUtf8(std::string_view text) {
  return scriptIsUtf8() ? std::string(text) : sjisToUtf8(text);
}

std::string utf8ToScript(std::string_view utf8) {
  return scriptIsUtf8() ? std::string(utf8) : utf8ToSjis(utf8);
}

}  // namespace torvane::base
