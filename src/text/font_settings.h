#pragma once
// The fonts the script chooses: the default text face of every new page, and the font of the
// string sprites.

#include "base/cp932.h"

#include <string>

namespace torvane::text {

// `spfont`.
struct SpriteFont {
  bool given = false;
  std::string face;  // Shift-JIS
  int width = 0;
  int height = 0;
  int pitchX = 0;  // spacing x + width
  int pitchY = 0;  // spacing y + height
  int bold = 0;
  int shadow = 0;
};

struct FontSettings {
  // Becomes the window's face at every new page; set by `setfont`, the font menu and the saved
  // environment.
  std::string defaultTextFace = base::sjis("ＭＳ ゴシック");
  SpriteFont spriteFont;
};

}  // namespace torvane::text
