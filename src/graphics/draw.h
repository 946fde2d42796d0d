#pragma once
// Putting one cell of a Surface onto a 24-bit Surface pixel by pixel, honouring the source's
// transparency mode and whole-image alpha with the MulTable formulas.

#include "graphics/surface.h"

#include <optional>

namespace torvane::graphics {

// Right and bottom included.
struct ClipRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The rectangle of width × height pixels at (x, y); an edge beyond the range of int is kept at
// its end, which lies outside every picture anyway.
ClipRect clipOfSize(int x, int y, int width, int height);

// (x, y) is where the cell's top-left corner goes; no clip = the whole destination. A cell
// number past the last cell is stored back as the last cell.
void draw_sprite(Surface& source, Surface& destination, std::optional<ClipRect> clip, int x, int y);
// The cell centred on (cx, cy), scaled by sx, sy percent and turned by angle degrees
// (counter-clockwise on the screen).
void draw_rotated(Surface& source, Surface& destination, int cx, int cy, int sx, int sy, int angle);
// The cell centred on (cx, cy) through the matrix (a, b, c, d) in thousandths: a source pixel at
// offset (x, y) from the cell centre lands at ((a x - b y) / 1000, (-c x + d y) / 1000).
void draw_matrix(Surface& source, Surface& destination, int cx, int cy, int a, int b, int c, int d);

// Copies a w × h rectangle of an image of any depth into a 24-bit Surface, clipped to both.
void copyToTruecolour(const Surface& source, int sourceX, int sourceY, int width, int height, Surface& destination,
                        int x, int y);
// Turns an image of another depth into a 24-bit one of the same size and colours, keeping its
// tag, key and animation fields.
void convert_to_truecolour(Surface& surface);
// Nearest-neighbour stretch of a rectangle of an image of any depth onto a 24-bit Surface,
// clipped to both.
void stretchCopy(const Surface& source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                  Surface& destination, int x, int y, int width, int height);
// Fills a 24-bit Surface with one colour.
void fill(Surface& surface, uint8_t red, uint8_t green, uint8_t blue);

}  // namespace torvane::graphics
