/*
 * Measures text in proportional mode and switches that mode on. wordWidth walks a line from the
 * start of a word, lets skipControl step over inline controls and adds up proportionalAdvance for
 * the characters that are drawn. isWideCharacter decides both how far a character moves the pen
 * and where a word ends. wordwrapCommand sets the state this relies on: the text state, the
 * half-width switch of the text cells, the interface language and the faces of two glyph
 * renderers.
 */
#include "text/proportional_layout.h"

#include "base/cp932.h"
#include "base/interface_words.h"
#include "base/text_encoding.h"
#include "engine/engine.h"
#include "script/lexer.h"
#include "text/font_match.h"
#include "text/text_cells.h"

#include <cctype>

namespace torvane::text {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Both ends belong to a range. Half-width katakana, U+FF61 to U+FF9F, fall between the last two
// rows of the basic plane and so count as narrow.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},  {0x2E80, 0x303E},  {0x3041, 0x33FF},  {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},  {0xAC00, 0xD7A3},  {0xF900, 0xFAFF},  {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},  {0x20000, 0x3FFFD},
};

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Past the number of a `!w`, `!d`, `!s`, `&` or `<`: digits, or a `%`/`?` reference.
size_t skipControlNumber(std::string_view line, size_t at) {
  if (at < line.size() && (line[at] == '%' || line[at] == '?')) {
    ++at;
    while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_' ||
                                line[at] == '[' || line[at] == ']'))
      ++at;
    return at;
  }
  while (at < line.size() && isDigit(static_cast<unsigned char>(line[at]))) ++at;
  return at;
}

// Past an inline control at `at`, or `at` itself when a character stands there.
size_t skipControl(std::string_view line, size_t at, bool& inReading) {
  const char byte = line[at];
  if (inReading) {
    if (byte == ')') inReading = false;
    return at + 1;
  }
  // `at` must be the first byte of a character, because in Shift-JIS a byte such as 0x5C can also
  // be the second half of one. wordWidth keeps to this by stepping whole characters.
  switch (byte) {
    case '@':
    case '\\':
    case '_':
    case '>':
    case '(':
    case ')':
      return at + 1;
    case '/':
      inReading = true;
      return at + 1;
    case '!':
      if (at + 1 < line.size() && (line[at + 1] == 'w' || line[at + 1] == 'd')) return skipControlNumber(line, at + 2);
      // Tested before plain `!s`, which would find no digits here and leave the `d` to be measured
      // as a letter.
      if (at + 2 < line.size() && line[at + 1] == 's' && line[at + 2] == 'd') return at + 3;
      if (at + 1 < line.size() && line[at + 1] == 's') return skipControlNumber(line, at + 2);
      return at;
    case '#':
      return at + 7 <= line.size() ? at + 7 : at;
    case '&':
    case '<':
      return skipControlNumber(line, at + 1);
    default:
      return at;
  }
}

}  // namespace

bool isWideCharacter(char32_t character) {
  for (const Range& range : kWideRanges)
    if (character >= range.first && character <= range.last) return true;
  return false;
}

// The result is in whole pixels, while the functions below count in 1/64 pixel, so scale one side
// before comparing. 23 characters at pitch 27 give 621 / 2 = 310.
int proportionalLineWidth(const TextState& text) {
  return static_cast<int>(static_cast<int64_t>(text.charsPerLine) * text.pitchX / 2);
}

int64_t proportionalAdvance(Engine& engine, char32_t previous, char32_t character) {
  if (isWideCharacter(character)) return int64_t{engine.text.pitchX} * 64;
  return engine.glyphs.advance(isWideCharacter(previous) ? 0 : previous, character);
}

int64_t wordWidth(Engine& engine, std::string_view line, size_t from) {
  int64_t width = 0;
  char32_t previous = 0;
  bool inReading = false;
  for (size_t at = from; at < line.size();) {
    const char byte = line[at];
    if (!inReading && (byte == ' ' || byte == '\t')) break;
    const bool readingBefore = inReading;
    const size_t past = skipControl(line, at, inReading);
    if (past != at || readingBefore) {
      // `previous` stays as it is, so letters on both sides of a colour change are still kerned as
      // a pair.
      at = past;
      continue;
    }
    const char32_t character = base::characterCodePoint(line, at);
    // A wide character at `from` is a word of its own; a later one ends the word uncounted, so
    // "ab漢" measures only a and b.
    if (isWideCharacter(character) && at != from) break;
    width += proportionalAdvance(engine, previous, character);
    if (isWideCharacter(character)) break;
    previous = character;
    at += base::characterLength(line, at);
  }
  return width;
}

void wordwrapCommand(Engine& engine) {
  TextState& text = engine.text;
  const unsigned char next = script::skipBlanks(engine);
  const bool named = next != '\n' && next != ':' && next != ';' && next != 0;
  text.proportional = true;
  keepEveryHalfWidthLetter(true);
  text.language = named ? base::scriptToUtf8(script::readStrTerm(engine)) : "en";
  if (text.language.empty()) text.language = "en";
  if (text.language != "ja") {
    // The slot screen's own words follow, unless the game named its own with `savename`.
    const bool ownWords = engine.ui.menu.saveTitle != base::interfaceText("＜セーブ＞");
    // ownWords is worked out before this call, so the title is compared while the earlier
    // interface language is still in force.
    base::setInterfaceLanguage(base::InterfaceLanguage::English);
    if (!ownWords) engine.hooks.text.useSlotScreenWords(engine);
  }
  for (GlyphRenderer* renderer : {&engine.glyphs, &engine.stringSpriteGlyphs}) {
    if (text.language != "ja") renderer->useFaceForProportionalText(matchLanguageFace(text.language));
    renderer->useFallbackFaces(text.language);
  }
}

}  // namespace torvane::text
