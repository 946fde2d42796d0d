#pragma once
// The TextLog: every page drawn in the text window, and the settings of the lookback screen.

#include "graphics/surface.h"
#include "text/glyph_blend.h"

#include <array>
#include <deque>
#include <optional>
#include <string>

namespace torvane::text {

inline constexpr size_t kLogPageCapacity = 5000;

// The four button images, in `lookbackbutton` order.
enum LookbackButtonImage { kOlderHighlighted = 0, kOlderNormal = 1, kNewerHighlighted = 2, kNewerNormal = 3 };

struct LookbackSprites {
  int older = 0;
  int newer = 0;
};

struct TextLog {
  bool logEnabled = true;
  std::string current;  // the page being written
  bool committed = false;
  std::deque<std::string> pages;  // oldest first
  int maxPages = 16;

  TextColour lookbackColour{255, 255, 64};
  std::array<graphics::Surface, 4> buttonImages;
  std::optional<LookbackSprites> buttonSprites;  // lookbacksp
  std::string lookbackVoice;
  // While the lookback screen is open the window layer draws the background without the text.
  bool textHiddenForLookback = false;

  int pageCount() const { return static_cast<int>(pages.size()); }
};

}  // namespace torvane::text
