#pragma once
// The text window (geometry, font cell, background, switches, cursor), the page's text layers,
// the display state that lasts across display lines, and the record of every display line that
// reached the window (Shift-JIS), which tests read.

#include "graphics/surface.h"
#include "text/glyph_blend.h"
#include "text/glyph_renderer.h"
#include "text/text_layers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Bits of `linePageMode`: both commands may be in force at once.
constexpr int kLinePageEveryLine = 1;  // linepage: a page wait after every display line
constexpr int kLinePageNearEnd = 2;    // linepage2: a click wait, or a page wait near the page end

// Room for the links of a page, as games were written for; later links are drawn in the link
// colour but not recorded.
inline constexpr size_t kLinkCapacity = 712;

// A text link `<n … >` of the current page, for the text-button wait.
struct TextLink {
  int number = 0;
  int startX = 0;
  int startY = 0;
  int endX = 0;
};

// What the waits and commands of the text reach in the layers above it.
struct TextHooks {
  // The right-click system menu, opened from a click wait.
  void (*rightClickMenu)(Engine&) = nullptr;
  // Writes the global variables and read flags now.
  void (*saveGlobalData)(Engine&) = nullptr;
  // Reads the read flags back from their file.
  void (*loadReadFlags)(Engine&) = nullptr;
  // The page shown has been seen by the player (a click wait reached it).
  void (*pageSeen)(Engine&) = nullptr;
};

struct TextState {
  // Geometry and font cell.
  int textLeft = 21;
  int textTop = 16;
  int charsPerLine = 23;
  int lineCount = 16;
  int fontWidth = 26;
  int fontHeight = 26;
  int pitchX = 26;  // fontWidth + spacing x
  int pitchY = 28;  // fontHeight + spacing y
  int textSpeed = 20;  // ms per character; -1: the menu's speed slot
  bool bold = true;
  bool shadow = true;

  // Background: a tint, or an image when windowColour is -1.
  int32_t windowColour = 0x999999;
  graphics::Surface windowImage;
  std::string windowImageFile;
  int windowLeft = 0;
  int windowTop = 0;
  int windowRight = 640;
  int windowBottom = 480;

  // Display switches (the compositor's layerVisible lives in graphics.display).
  bool shown = false;
  int textMode = 1;
  int eraseMode = 1;
  bool keepForCharacters = false;
  bool textHidden = false;

  // Cursor and page.
  int column = 0;
  int line = 0;
  bool vertical = false;
  int verticalSetting = 0;
  int indent = 0;
  std::string faceName;  // empty until the first page: the default face
  bool shadowOffsetSet = false;
  int shadowDX = 0;
  int shadowDY = 0;
  std::vector<int> windowChips;
  int pageMarginLines = 0;
  int linePageMode = 0;  // kLinePage… bits
  bool nameBrackets = false;  // zenkakko
  bool noMouseNudge = false;  // mode_lumeto
  bool hideOverlaysOnErase = false;  // mode_vyra: the right-click erase also hides the overlays
  TextLayers layers;

  // Colours and links.
  TextColour colour;
  std::array<int32_t, 256> colourTable{};
  std::vector<TextLink> links;  // the finished links of the page
  // The link between its '<' and '>', drawn in the link colour; it may go on over display lines.
  std::optional<TextLink> openLink;
  TextColour linkColour{255, 255, 64};

  // Ruby.
  bool rubyOn = false;
  RubyStyle ruby;

  // Automatic waits and speeds.
  std::string clickStr;  // pairs of bytes
  std::array<int, 3> speedSlots{40, 10, 0};
  int menuSpeed = 1;
  int speedDialogMin = 0;
  int speedDialogMax = 100;
  bool customSpeedMenu = false;

  // Modes.
  bool clickPage = false;
  bool clickSkipPage = false;
  bool skipToPageEnd = false;
  bool autoModeEnabled = false;
  int autoModeTime = 1000;
  int autoDialogMin = 0;
  int autoDialogMax = 0;
  bool readSkipStop = true;
  bool readFlagsOn = false;
  std::vector<uint8_t> readFlags;  // one bit per script byte offset
  bool runningStatementWasRead = false;  // the statement being run had been run before

  // textgosub hand-over.
  bool textGosubPending = false;
  int textGosubWaitKind = 0;  // 0 click wait, 1 page wait
  bool waitAtLineEnd = false;

  std::vector<std::string> displayedLines;

  // What the page shows, for copying and speaking it: the drawn characters, indent spaces and a
  // line feed for every break (no ruby readings), whether the log is on or not.
  std::string shownText;
  uint64_t pagesBegun = 0;  // tells a new page from more text on the same one

  void beginShownPage() {
    shownText.clear();
    ++pagesBegun;
  }
};

}  // namespace torvane::text
