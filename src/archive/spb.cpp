#include "archive/spb.h"

#include "archive/bit_reader.h"

namespace torvane::archive {
namespace {

// The serpentine walk over one colour plane: the top row rightwards from x = 1, the next row
// leftwards, and so on. Positions off the image are walked but not stored.
class PlaneWalk {
 public:
  PlaneWalk(graphics::Surface& surface, int plane) : surface_(surface), plane_(plane) { enterRow(); }

  bool insideRows() const { return y_ < surface_.height; }
  void store(uint8_t value) {
    if (x_ >= 0 && x_ < surface_.width && insideRows()) row_[x_ * 3 + plane_] = value;
  }
  void advance() {
    x_ += direction_;
    if (x_ >= 0 && x_ < surface_.width) return;
    ++y_;
    direction_ = -direction_;
    x_ = direction_ > 0 ? 0 : surface_.width - 1;
    enterRow();
  }

 private:
  void enterRow() {
    if (insideRows()) row_ = surface_.rowFromTop(y_);
  }

  graphics::Surface& surface_;
  int plane_;
  int x_ = 1;
  int y_ = 0;
  int direction_ = 1;
  uint8_t* row_ = nullptr;
};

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

void decodePlane(BitReader& bits, graphics::Surface& surface, int plane) {
  bits.refillWithOnesPastEnd();
  uint8_t value = static_cast<uint8_t>(bits.take(8));
  if (surface.width > 0 && surface.height > 0) surface.rowFromTop(0)[plane] = value;
  PlaneWalk walk(surface, plane);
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
      walk.store(value);
      walk.advance();
    }
  } while (walk.insideRows());
}

}  // namespace

std::optional<graphics::Surface> spbDecode(std::span<const uint8_t> input) {
  base::ByteReader header(input);
  int width = header.u16be();
  int height = header.u16be();
  if (header.overrun() || static_cast<uint64_t>(width) * height > kMaxSpbPixels) return std::nullopt;
  graphics::Surface surface = graphics::Surface::create24(width, height);
  BitReader bits(input.subspan(4));
  for (int plane = 0; plane < 3; ++plane) decodePlane(bits, surface, plane);
  return surface;
}

}  // namespace torvane::archive
