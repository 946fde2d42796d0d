#pragma once
// The channels of a colour held as 0xRRGGBB, as a script writes it (#rrggbb).

#include <cstdint>

namespace torvane::base {

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

constexpr Rgb splitRgb(int32_t colour) {
  return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)};
}

}  // namespace torvane::base
