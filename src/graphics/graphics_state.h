#pragma once
// The graphics part of the EngineState: the fixed Surfaces, the scene records the drawing
// commands reach, and the settings of the image loader.

#include "graphics/overlay_state.h"
#include "graphics/scene_state.h"
#include "graphics/surface.h"
#include "graphics/window_notice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

inline constexpr int kSpriteCount = 1000;
inline constexpr int kMaxDecoders = 50;

struct SpriteSlot {
  std::string name;  // the image specification of `lsp`; empty = unused
  int x = 0;
  int y = 0;
  int visible = 0;
  Surface surface;
};

struct CharacterSlot {
  std::string name;
  int x = 0;
  int y = 0;
  Surface surface;
};

struct LoaderSettings {
  int defaultTransparency = kTopLeftKey;  // `transmode`
  bool jpegMode = false;
  // Set by start-up, start-of-game and save loading around their own loads: a missing file
  // then gives a 2 × 2 black image instead of an error.
  bool dummyOnMissing = false;
  // Archived JPEG bytes are decoded from memory until that once fails.
  bool directArchiveJpeg = true;
  std::vector<std::string> decoders;  // `spi` entries "library|extension"
};

// The plug-in layers a sprite can show ("*layer*" names): drawn, ticked and timed by the plug-ins.
struct GraphicsHooks {
  void (*drawLayer)(Engine&, const std::string& spriteName, uint8_t* pixels, int left, int top, int right,
                    int bottom) = nullptr;
  // Whether the layer changed.
  bool (*tickLayer)(Engine&, const std::string& spriteName, uint32_t now) = nullptr;
  std::optional<uint32_t> (*nextLayerTick)(Engine&, const std::string& spriteName) = nullptr;
};

struct GraphicsState {
  LoaderSettings loader;
  // The ScreenSurface is the Engine's `screenSurface`; `windowContents` is what the window
  // shows now (the screen as last painted, plus whatever `blt` drew onto the window since).
  Surface scene;
  Surface background;
  Surface effect;
  Surface screenshot;
  Surface windowContents;
  WindowNotice notice;  // laid over windowContents while it lasts
  Surface buttonSheet;
  std::array<CharacterSlot, 3> characters;
  std::vector<SpriteSlot> sprites = std::vector<SpriteSlot>(kSpriteCount);
  // Ascending numbers of the sprites whose image was loaded with cells to animate through, so
  // the idle tick need not look at all the slots; a slot leaves it when another image replaces.
  std::vector<int> animatedSprites;
  std::string bg_name;
  SceneSettings sceneSettings;
  DisplaySettings display;
  EffectSettings effects;
  Overlays overlays;
};

}  // namespace torvane::graphics
