/*
 * Cuts text into cells that hold one full-width character or up to two half-width ones. cellAt
 * chooses the cutter for the script's encoding, and splitCells advances by each cell's length
 * until it meets an incomplete one. The loneCellsShown switch is shared by all callers and changes
 * what counts as complete.
 */
#include "text/text_cells.h"

#include "base/cp932.h"
#include "base/text_encoding.h"

namespace torvane::text {
namespace {

bool loneCellsShown = false;

TextCell sjisCell(std::string_view text, size_t at) {
  TextCell cell;
  cell.complete = at + 1 < text.size();
  cell.length = cell.complete ? 2 : 1;
  const auto first = static_cast<unsigned char>(text[at]);
  const auto second = cell.complete ? static_cast<unsigned char>(text[at + 1]) : 0;
  cell.halfWidth = !base::isSjisLeadByte(first);
  if (!cell.halfWidth) {
    cell.characters = {base::sjisCodePoint(first, second)};
    return cell;
  }
  cell.characters = {base::sjisCodePoint(first, 0)};
  // A zero second byte adds no character, whether it was read from the text or stands for a
  // missing byte.
  if (second != 0) cell.characters += base::sjisCodePoint(second, 0);
  return cell;
}

TextCell utf8Cell(std::string_view text, size_t at) {
  TextCell cell;
  const char32_t first = base::characterCodePoint(text, at);
  cell.length = base::characterLength(text, at);
  cell.characters = {first};
  cell.halfWidth = base::isHalfWidthCodePoint(first);
  if (!cell.halfWidth) {
    cell.complete = true;
    return cell;
  }
  const size_t next = at + cell.length;
  // Returns before `complete` is set: a last half-width letter has no partner.
  if (next >= text.size()) return cell;
  cell.complete = true;
  const char32_t second = base::characterCodePoint(text, next);
  // A full-width character does not share a cell: the half-width one stands alone in its own.
  if (!base::isHalfWidthCodePoint(second)) return cell;
  cell.characters += second;
  cell.length += base::characterLength(text, next);
  return cell;
}

}  // namespace

TextCell cellAt(std::string_view text, size_t at) {
  if (at >= text.size()) return {};
  TextCell cell = base::scriptIsUtf8() ? utf8Cell(text, at) : sjisCell(text, at);
  // A Shift-JIS lead byte cut off at the end is not half-width, so it stays incomplete even with
  // the switch on.
  if (loneCellsShown && cell.halfWidth) cell.complete = true;
  return cell;
}

void keepEveryHalfWidthLetter(bool shown) { loneCellsShown = shown; }

bool everyHalfWidthLetterKept() { return loneCellsShown; }

std::vector<TextCell> splitCells(std::string_view text) {
  std::vector<TextCell> cells;
  for (size_t at = 0; at < text.size();) {
    TextCell cell = cellAt(text, at);
    // With the switch off, "abc" yields "ab" and the "c" is dropped; with it on, "c" becomes a
    // second cell.
    if (!cell.complete) break;
    at += cell.length;
    cells.push_back(std::move(cell));
  }
  return cells;
}

// Rounds down whatever the switch says: five half-width units count as 2 cells.
int cellCount(std::string_view text) { return static_cast<int>(base::halfWidthUnits(text) / 2); }

}  // namespace torvane::text
