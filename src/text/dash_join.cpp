/*
 * Lets neighbouring dashes run together as one line. The predicates recognise a dash by its code
 * point, dashJoinFor decides which sides connect, and joinedDash extends the stroke to those sides
 * row by row.
 */
#include "text/dash_join.h"

#include "base/cp932.h"
#include "text/text_cells.h"

#include <algorithm>

namespace torvane::text {

bool isJoiningDash(unsigned char first, unsigned char second) {
  if (!base::isSjisLeadByte(first)) return false;
  const char32_t code = base::sjisCodePoint(first, second);
  return code == U'\u2014' || code == U'\u2015' || code == U'\u2500';
}

bool isJoiningDash(std::u32string_view characters) {
  return characters.size() == 1 &&
         (characters[0] == U'\u2014' || characters[0] == U'\u2015' || characters[0] == U'\u2500');
}

bool joiningDashAt(std::string_view text, size_t at) {
  if (at >= text.size()) return false;
  const TextCell cell = cellAt(text, at);
  return cell.complete && isJoiningDash(cell.characters);
}

DashJoin dashJoinFor(bool dash, bool dashBefore, bool dashNext, int gap) {
  if (!dash) return {};
  // A negative gap counts as 0, so a join never narrows the cell.
  return DashJoin{dashBefore, dashNext, dashNext ? std::max(gap, 0) : 0};
}

CellCoverage joinedDash(const CellCoverage& cell, DashJoin join) {
  // Only a right join widens the cell: width 24 with gap 2 gives 26 columns, the extra two
  // bridging the space to the next dash.
  const int width = cell.width + (join.right ? join.rightGap : 0);
  CellCoverage joined{width, cell.height, std::vector<uint8_t>(static_cast<size_t>(width) * cell.height), {}, {}};
  for (int j = 0; j < cell.height && cell.width > 0; ++j) {
    const uint8_t* in = cell.values.data() + static_cast<size_t>(j) * cell.width;
    uint8_t* out = joined.values.data() + static_cast<size_t>(j) * width;
    std::copy(in, in + cell.width, out);
    // The middle column tells whether the stroke crosses this row; if it is 0, the row stays a
    // plain copy.
    const uint8_t stroke = in[cell.width / 2];
    if (stroke == 0) continue;
    // The stroke's ends: its first and last pixels as strong as its middle.
    int first = cell.width / 2, last = cell.width / 2;
    while (first > 0 && in[first - 1] >= stroke) --first;
    while (last + 1 < cell.width && in[last + 1] >= stroke) ++last;
    // With cell width 8 and the stroke in columns 2 to 5, this fills columns 0 and 1, and the
    // right join fills from 6 to the new edge.
    if (join.left) std::fill(out, out + first, stroke);
    if (join.right) std::fill(out + last + 1, out + width, stroke);
  }
  spreadPerByte(joined);
  return joined;
}

}  // namespace torvane::text
