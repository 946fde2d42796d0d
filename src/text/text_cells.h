#pragma once
// The cells of the text window in the script's encoding. A cell holds one full-width character
// or two half-width ones: in Shift-JIS always two bytes, in UTF-8 one to eight, so a game
// converted from one encoding to the other fills the same cells.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::text {

struct TextCell {
  size_t length = 0;  // bytes
  std::u32string characters;
  bool halfWidth = false;
  // False for a last half-width character with nothing to share its cell (a single byte in
  // Shift-JIS): the window never draws half a cell.
  bool complete = false;
};

TextCell cellAt(std::string_view text, size_t at);
// Games in proportional text (`wordwrap`) show every half-width letter of their menus, choices
// and string sprites: a last one alone in its cell, and a space that begins a cell. The grid of
// Shift-JIS games drops both.
void keepEveryHalfWidthLetter(bool shown);
bool everyHalfWidthLetterKept();
// The complete cells of a text, from its start.
std::vector<TextCell> splitCells(std::string_view text);
// Cells in a text, as its half-width units halved.
int cellCount(std::string_view text);

}  // namespace torvane::text
