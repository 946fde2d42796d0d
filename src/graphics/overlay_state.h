#pragma once
// The bar and number overlays the compositor draws over the upper sprites. Part of a saved game.

#include <array>
#include <cstdint>

namespace torvane::graphics {

inline constexpr int kOverlayCount = 100;

struct Bar {
  int32_t value = 0;
  int32_t x = -1;  // -1: unused
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t max = 0;
  int32_t colour = 0;  // 0xRRGGBB
};

struct Number {
  int32_t value = 0;
  int32_t x = -1;  // -1: unused
  int32_t y = 0;
  int32_t char_w = 0;
  int32_t char_h = 0;
  int32_t colour = 0;
};

struct Overlays {
  std::array<Bar, kOverlayCount> bars;
  std::array<Number, kOverlayCount> numbers;
};

}  // namespace torvane::graphics
