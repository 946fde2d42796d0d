#pragma once
// Proportional text with word wrap: letters at their own advance, spaces drawn as the font's
// space, full-width characters in their whole cell, and lines that break between words.

#include <cstdint>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::text {

struct TextState;

// The characters that keep a whole cell in proportional text: the wide characters of the East
// Asian scripts (kana, kanji, Hangul, full-width forms and punctuation).
bool isWideCharacter(char32_t character);

// The pixels a line may fill: `charsPerLine` average characters, each half a cell wide, as a
// font's average character is half its full-width cell.
int proportionalLineWidth(const TextState& text);

// How far one character moves the pen, in 1/64 pixels: a wide character its cell pitch, any
// other its advance in the current font kerned against `previous`.
int64_t proportionalAdvance(Engine& engine, char32_t previous, char32_t character);

// The width in 1/64 pixels of the word that starts at `from` in a display line: up to a space,
// a wide character or the end. Inline controls inside it (colours, waits, speeds, links, ruby
// readings) take no width.
int64_t wordWidth(Engine& engine, std::string_view line, size_t from);

// `wordwrap [language]`: proportional text from now on; the language ("en" unless given) picks
// the text face, the faces that stand in for missing letters and the interface's words.
void wordwrapCommand(Engine& engine);

}  // namespace torvane::text
