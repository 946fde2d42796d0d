#pragma once
// The scene settings around the sprite and character records, the changed-area rectangle, the
// display settings the compositor reads, and the transition-effect table.

#include <array>
#include <cstdint>
#include <string>

namespace torvane::graphics {

inline constexpr int kEffectSlotCount = 256;
inline constexpr int kCharacterLeft = 0;
inline constexpr int kCharacterCentre = 1;
inline constexpr int kCharacterRight = 2;

// Right and bottom included; all four zero means nothing has changed.
struct DirtyRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// `bg_area`: x = -1 leaves the background at full screen.
struct BackgroundArea {
  int x = -1;
  int y = 0;
  int w = 0;
  int h = 0;
  bool on() const { return x != -1; }
};

struct SceneSettings {
  std::array<int, 3> char_centre_x{};
  // The bottom line characters stand on; the text window's `underline` moves it.
  int characterBaseline = 0;
  int humanz = 499;
  std::string humanorder;  // empty: left, centre, right (right on top)
  BackgroundArea bg_area;
  bool sprites_hidden = false;
  DirtyRect dirty;
};

// What the compositor reads from the screen filters and the text window.
struct DisplaySettings {
  int nega_mode = 0;  // 1: invert before the monochrome filter, 2: after it
  bool mono_on = false;
  std::array<uint8_t, 3> mono_colour{255, 255, 255};  // blue, green, red
  bool windowBack = false;            // the text window and filters go below the upper sprites
  bool keepCharactersOnHide = false;  // characters stay while the sprites are hidden
  bool layerVisible = false;          // the text-window layer is drawn
  // Only during the compose of the right-click window erase: sprites 0-9 and the overlays stay out.
  bool hideOverlaysOnErase = false;
};

// The effect kinds that mean more than their transition.
namespace effect_kind {
inline constexpr int Undefined = -1;  // of a slot no effect command defined
inline constexpr int None = 0;        // the screen is left as it is
inline constexpr int Instant = 1;     // the scene is shown at once
inline constexpr int MaskWipe = 15;   // through the grey levels of a mask image
inline constexpr int SoftMask = 18;   // blended through the grey levels of a mask image
inline constexpr int Plugin = 99;     // drawn by an effect plug-in
}  // namespace effect_kind

// The values of effect_speed.
namespace effect_speeds {
inline constexpr int Normal = 0;
inline constexpr int Fast = 1;     // durations halved
inline constexpr int Instant = 2;  // every effect instant
}  // namespace effect_speeds

struct EffectSlot {
  int kind = effect_kind::Undefined;
  int duration = 0;
  std::string image;  // the mask image (MaskWipe, SoftMask) or the plug-in's specification (Plugin)
};

struct EffectSettings {
  std::array<EffectSlot, kEffectSlotCount> slots;
  int effect_blank = 30;
  int effect_speed = effect_speeds::Normal;
  bool effect_cut = false;
  // Used whenever the text window is shown or removed.
  EffectSlot windowEffect{effect_kind::Instant, 0, {}};
};

}  // namespace torvane::graphics
