#pragma once
// Argument shapes the screen-effect and picture-utility commands share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/lexer.h"

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// `count` comma-separated numbers.
template <size_t count>
std::array<int, count> readNumberList(Engine& engine) {
  std::array<int, count> values{};
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) script::expectComma(engine);
    values[i] = script::readNumExpr(engine);
  }
  return values;
}

// A colour `#rrggbb` written in the script or held by a string value; 0xRRGGBB.
int32_t readColour(Engine& engine);
// The six digits after the '#' of a text, as parseColor reads them (a short text is an error).
int32_t colourOfText(const std::string& text);

}  // namespace torvane::graphics
