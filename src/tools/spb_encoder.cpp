#include "tools/spb_encoder.h"

#include "tools/bit_writer.h"

#include <algorithm>
#include <stdexcept>

namespace torvane::tools {
namespace {

struct Position {
  int x;
  int y;
};

// The decoder's serpentine order after the top-left pixel. A one-pixel-wide image starts with
// x = 1 of the top row, a place off the image that the decoder still walks.
std::vector<Position> walkOrder(int width, int height) {
  std::vector<Position> order;
  order.reserve(static_cast<size_t>(width) * height);
  if (width == 1) order.push_back({1, 0});
  for (int x = 1; x < width; ++x) order.push_back({x, 0});
  for (int y = 1; y < height; ++y)
    for (int i = 0; i < width; ++i) order.push_back({y % 2 == 1 ? width - 1 - i : i, y});
  return order;
}

// Bits needed to step by `delta`: w bits reach −(2^(w−1) − 1) … +2^(w−1); 8 means a new value.
int stepWidth(int delta) {
  if (delta == 0) return 0;
  for (int width = 1; width < 8; ++width) {
    int reach = 1 << (width - 1);
    if (delta <= reach && -delta <= reach - 1) return width;
  }
  return 8;
}

void putGroupWidth(BitWriter& bits, int width) {
  if (width == 0) return bits.put(0, 3);
  if (width <= 2) return bits.put(0b1110 | static_cast<uint32_t>(width - 1), 4);
  bits.put(static_cast<uint32_t>(width - 2), 3);
}

void encodePlane(BitWriter& bits, const graphics::Surface& surface, int plane, const std::vector<Position>& order) {
  auto pixel = [&](Position at) { return surface.rowFromTop(at.y)[at.x * 3 + plane]; };
  uint8_t value = pixel({0, 0});
  bits.put(value, 8);
  size_t next = 0;
  do {
    uint8_t targets[4];
    int deltas[4];
    int width = 0;
    for (int i = 0; i < 4; ++i, ++next) {
      // Places past the walk keep the value: they are decoded but not stored.
      bool stored = next < order.size() && order[next].x < surface.width;
      targets[i] = stored ? pixel(order[next]) : value;
      deltas[i] = static_cast<int8_t>(static_cast<uint8_t>(targets[i] - value));
      width = std::max(width, stepWidth(deltas[i]));
      value = targets[i];
    }
    putGroupWidth(bits, width);
    for (int i = 0; i < 4 && width > 0; ++i) {
      if (width == 8) {
        bits.put(targets[i], 8);
      } else {
        bits.put(static_cast<uint32_t>(deltas[i] > 0 ? 2 * deltas[i] - 1 : -2 * deltas[i]), width);
      }
    }
  } while (next < order.size());
}

}  // namespace

std::vector<uint8_t> spbEncode(const graphics::Surface& surface) {
  if (surface.bitsPerPixel != 24 || surface.width < 1 || surface.height < 1 || surface.width > 0xFFFF ||
      surface.height > 0xFFFF)
    throw std::invalid_argument("SPB holds 24-bit images of 1 to 65535 pixels each way");
  BitWriter bits;
  bits.put(static_cast<uint32_t>(surface.width), 16);
  bits.put(static_cast<uint32_t>(surface.height), 16);
  std::vector<Position> order = walkOrder(surface.width, surface.height);
  for (int plane = 0; plane < 3; ++plane) encodePlane(bits, surface, plane, order);
  return bits.finish();
}

}  // namespace torvane::tools
