#pragma once
// The ImageTag: the prefix of an image specification that says how the image is filtered, made
// transparent and animated, or that it is really a line of text (a string sprite).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::graphics {

inline constexpr int kMaxSpecificationLength = 511;
inline constexpr int kMaxStringSpriteColours = 11;

struct CellGroup {
  int count = 1;
  int wait = 0;            // -1: `waits` holds one wait per cell
  std::vector<int> waits;
  int mode = 0;
};

struct StringSpriteForm {
  bool hasSize = false;  // without the size group the renderer's defaults apply
  int width = 0;
  int height = 0;
  int spacing = 0;       // added to the width to give the advance
  int parameter = 0;     // the optional fourth number, handed to the renderer
  std::vector<uint32_t> colours;  // 0xRRGGBB, one per cell
  std::string text;      // as written; "$n" names a string variable
};

struct ImageTag {
  std::optional<int> brightness;
  std::optional<std::array<int, 3>> colourFilter;  // red, green, blue factors
  bool hasTag = false;
  std::optional<int> transMode;  // from the tag letter; otherwise the default applies
  int keyRed = 0, keyGreen = 0, keyBlue = 0;
  std::optional<int> keyIndex;
  std::string maskFile;
  std::optional<CellGroup> cells;
  std::optional<StringSpriteForm> stringSprite;
  std::string fileName;
};

// Parses a specification; a malformed tag is a script error ("タグの指定がおかしいです。").
ImageTag parseImageTag(std::string_view specification);

}  // namespace torvane::graphics
