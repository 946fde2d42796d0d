#include "graphics/spb.h"

#include "archive/bit_reader.h"

namespace torvane::graphics {
namespace {

using archive::BitReader;

// Where the serpentine walk over one colour plane stores: the top row rightwards from x = 1, the
// next row leftwards, and so on. Places off the image (x = 1 of a one-pixel-wide top row, rows
// below the image) go to a scratch byte, so storing needs no test.
struct Place {
  uint8_t* cursor;
  ptrdiff_t step;
  int left;  // places before the next row
};

constexpr int kForever = 1 << 30;

Place rowPlace(Surface& surface, int plane, int y, uint8_t* scratch) {
  int width = surface.width;
  if (y >= surface.height) return {scratch, 0, kForever};
  if (y == 0) return width >= 2 ? Place{surface.rowFromTop(0) + 3 + plane, 3, width - 1} : Place{scratch, 0, 1};
  // A row of no pixels still takes one place of the walk.
  if (width == 0) return {scratch, 0, 1};
  uint8_t* row = surface.rowFromTop(y) + plane;
  return y % 2 == 1 ? Place{row + 3 * (width - 1), -3, width} : Place{row, 3, width};
}

// Bits per value of a group: 0 (no change), 1 … 7 (a step), 8 (a new value).
int readGroupWidth(BitReader& bits) {
  int code = static_cast<int>(bits.take(3));
  if (code == 0) return 0;
  if (code < 7) return code + 2;
  return bits.take(1) ? 2 : 1;
}

uint8_t applyStep(uint8_t value, uint32_t step) {
  // Odd steps go up by (v + 1) / 2, even ones down by v / 2.
  return static_cast<uint8_t>(step & 1 ? value + (step + 1) / 2 : value - step / 2);
}

void decodePlane(BitReader& bits, Surface& surface, int plane) {
  bits.refillWithOnesPastEnd();
  uint8_t value = static_cast<uint8_t>(bits.take(8));
  if (surface.width > 0 && surface.height > 0) surface.rowFromTop(0)[plane] = value;
  uint8_t scratch = 0;
  int y = 0;
  Place place = rowPlace(surface, plane, y, &scratch);
  do {
    // A group takes at most 4 + 4 × 8 bits.
    if (bits.bufferedBits() < 36) bits.refillWithOnesPastEnd();
    int width = readGroupWidth(bits);
    for (int i = 0; i < 4; ++i) {
      if (width == 8) {
        value = static_cast<uint8_t>(bits.take(8));
      } else if (width > 0) {
        value = applyStep(value, bits.take(width));
      }
      *place.cursor = value;
      place.cursor += place.step;
      if (--place.left == 0) place = rowPlace(surface, plane, ++y, &scratch);
    }
  } while (y < surface.height);
}

}  // namespace

std::optional<Surface> spbDecode(std::span<const uint8_t> input) {
  base::ByteReader header(input);
  int width = header.u16be();
  int height = header.u16be();
  if (header.overrun() || static_cast<uint64_t>(width) * height > kMaxSpbPixels) return std::nullopt;
  Surface surface = Surface::create24(width, height);
  BitReader bits(input.subspan(4));
  for (int plane = 0; plane < 3; ++plane) decodePlane(bits, surface, plane);
  return surface;
}

}  // namespace torvane::graphics
