#pragma once
// Dashes in a row draw as one line: the font leaves a bearing on either side of a dash and the
// text adds its spacing between cells, so "――" would show as two strokes with a gap. A dash
// whose neighbour is also a dash has its stroke stretched over the bearing on that side and,
// towards the next dash, over the spacing up to the next cell.

#include "text/glyph_reduce.h"

#include <string_view>

namespace torvane::text {

// The horizontal dashes: U+2014, U+2015 (the Shift-JIS full-width dash) and the box-drawing
// horizontal line.
bool isJoiningDash(unsigned char first, unsigned char second);
// The same for the characters of one cell.
bool isJoiningDash(std::u32string_view characters);
// Whether the character at `at` of a text in the script's encoding is such a dash.
bool joiningDashAt(std::string_view text, size_t at);

// Which sides of a dash's cell meet another dash. `rightGap` is the spacing between this cell
// and the next one (pixels past the cell's right edge), used when `right` is set.
struct DashJoin {
  bool left = false;
  bool right = false;
  int rightGap = 0;

  bool any() const { return left || right; }
};

// The join of a cell in a run of characters: a dash preceded by a dash drawn just before it
// joins left; one followed by a dash in the next cell of the same row joins right.
DashJoin dashJoinFor(bool dash, bool dashBefore, bool dashNext, int gap);

// The cell's coverage with the stroke of each row carried out to the joined sides: the row's
// coverage at the middle of the cell fills the pixels from the cell's edge to the stroke, and
// on the right also the gap, which widens the coverage. Ready for the blend.
CellCoverage joinedDash(const CellCoverage& cell, DashJoin join);

}  // namespace torvane::text
