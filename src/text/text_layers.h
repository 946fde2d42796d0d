#pragma once
// The two screen-sized layers that remember every glyph of the current page, so the window can
// be redrawn over a new background without rendering the glyphs again.

#include "graphics/surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane::text {

// Per pixel: the text colour multiplied by the glyph coverage.
using TextLayer = graphics::Surface;

// One coverage value 0 … 255 per pixel, rows bottom-up like the surfaces' pixels.
struct TextCoverage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;

  static TextCoverage create(int width, int height) {
    TextCoverage coverage;
    coverage.width = width;
    coverage.height = height;
    coverage.values.assign(static_cast<size_t>(width) * height, 0);
    return coverage;
  }
  uint8_t* rowFromTop(int y) { return values.data() + static_cast<size_t>(height - 1 - y) * width; }
  const uint8_t* rowFromTop(int y) const { return values.data() + static_cast<size_t>(height - 1 - y) * width; }
};

struct TextLayers {
  TextLayer colour;
  TextCoverage coverage;

  static TextLayers create(int width, int height) {
    return TextLayers{graphics::Surface::create24(width, height), TextCoverage::create(width, height)};
  }
  // Black and zero, as at every new page.
  void clear() {
    colour.pixels.assign(colour.pixels.size(), 0);
    coverage.values.assign(coverage.values.size(), 0);
  }
};

}  // namespace torvane::text
