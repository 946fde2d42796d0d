#include "text/lookback_layout.h"

#include "host/engine.h"

namespace torvane::text {

// The window commands that move and resize the text window arrive with the text window
// record; until they do, the window keeps the geometry it has at the start of a game.
LookbackLayout lookbackLayout(const Engine& engine) {
  LookbackLayout layout;
  layout.faceName = engine.fonts.defaultTextFace;
  layout.window = {0, 0, engine.script.screenWidth, engine.script.screenHeight};
  return layout;
}

}  // namespace torvane::text
