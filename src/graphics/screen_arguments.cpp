#include "graphics/screen_arguments.h"

#include "engine/engine.h"
#include "script/arguments.h"

namespace torvane::graphics {

int32_t colourOfText(const std::string& text) {
  // Padded so that a text shorter than a colour reaches parseColor's error, not past its end.
  std::string digits = text.size() > 1 ? text.substr(1, 6) : std::string();
  digits.resize(6, 'x');
  return script::parseColor(digits.c_str());
}

int32_t readColour(Engine& engine) {
  if (script::skipBlanks(engine) != '#') return colourOfText(script::readStrTerm(engine));
  return script::readColourAtHash(engine);
}

}  // namespace torvane::graphics
