/*
 * Carries the composed picture from the engine's screenSurface to the platform window.
 * windowContents holds the copy last handed on; paintWindow compares the new picture with it, and
 * paintWindowRect copies just the differing rectangle. Both end in showWindowContents, which
 * passes the copy through the video layer and the window notice before presenting it. When the
 * layouts differ, the whole picture is copied and presented instead.
 */
#include "graphics/screen.h"

#include "engine/engine.h"
#include "graphics/video_layer.h"
#include "graphics/window_notice.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace torvane::graphics {

void setEngineStartValues(Engine& engine) {
  GraphicsState& graphics = engine.graphics;
  graphics.loader = {};
  // Only names and surfaces are reset; positions and the visible flag keep their values, and the
  // scene commands take an empty name as no sprite.
  for (SpriteSlot& sprite : graphics.sprites) {
    sprite.name.clear();
    reset(sprite.surface);
  }
  // Emptied along with the sprites, because noteSpriteImage only corrects the entry of the sprite
  // it is called for.
  graphics.animatedSprites.clear();
  for (CharacterSlot& character : graphics.characters) {
    character.name.clear();
    reset(character.surface);
  }
  graphics.bg_name.clear();
}

// Needs the script's screen size. One size and depth for all five lets paintWindow compare
// screenSurface with windowContents row by row.
void createScreenSurfaces(Engine& engine) {
  int width = engine.script.screenWidth, height = engine.script.screenHeight;
  GraphicsState& graphics = engine.graphics;
  for (Surface* surface : {&engine.screenSurface, &graphics.scene, &graphics.background, &graphics.effect,
                           &graphics.windowContents})
    create_blank(*surface, width, height, 24);
}

void showWindowContents(Engine& engine, std::optional<ClipRect> changed) {
  Surface& shown = engine.graphics.windowContents;
  if (!shown.hasImage()) return;
  // A movie's picture may have moved on anywhere.
  if (drawVideoLayer(engine, shown)) changed.reset();
  layWindowNotice(engine.graphics.notice, shown, changed);
  std::optional<platform::FrameArea> area;
  if (changed) area = platform::FrameArea{changed->left, changed->top, changed->right, changed->bottom};
  engine.platform.present({shown.pixels.data(), shown.width, shown.height, shown.stride, area});
}

namespace {

// Must hold before differingArea, which walks both surfaces using the width and height of the
// first.
bool sameLayout(const Surface& a, const Surface& b) {
  return a.hasImage() && a.width == b.width && a.height == b.height && a.stride == b.stride &&
         a.bitsPerPixel == b.bitsPerPixel && a.pixels.size() == b.pixels.size();
}

// The smallest rectangle outside which two 24-bit surfaces of one layout agree; none when they
// agree everywhere.
std::optional<ClipRect> differingArea(const Surface& a, const Surface& b) {
  // Counts pixel bytes only, so padding at the end of a row is never compared.
  const size_t rowBytes = static_cast<size_t>(a.width) * 3;
  std::optional<ClipRect> area;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* rowA = a.rowFromTop(y);
    const uint8_t* rowB = b.rowFromTop(y);
    if (std::memcmp(rowA, rowB, rowBytes) == 0) continue;
    // The rows are known to differ here, so both scans stop at a differing byte without a bounds
    // check.
    size_t first = 0, last = rowBytes - 1;
    while (rowA[first] == rowB[first]) ++first;
    while (rowA[last] == rowB[last]) --last;
    // Bytes to pixels: differences from byte 7 to byte 9 give columns 2 to 3.
    const int left = static_cast<int>(first / 3), right = static_cast<int>(last / 3);
    if (!area) area = ClipRect{left, y, right, y};
    area->left = std::min(area->left, left);
    area->right = std::max(area->right, right);
    // Rows run downwards, so the latest differing row is the bottom, while top stays at the first
    // one found.
    area->bottom = y;
  }
  return area;
}

}  // namespace

// Only what differs from the frame shown before is handed on, so a character or a cursor frame
// does not send the whole picture to the window again.
void paintWindow(Engine& engine) {
  const Surface& screen = engine.screenSurface;
  if (!screen.hasImage()) return;
  Surface& shown = engine.graphics.windowContents;
  if (screen.bitsPerPixel == 24 && sameLayout(shown, screen)) {
    if (const std::optional<ClipRect> changed = differingArea(shown, screen)) paintWindowRect(engine, *changed);
    return;
  }
  // Another layout cannot be compared, so the copy takes over size, stride and pixels and is shown
  // without an area.
  shown.width = screen.width;
  shown.height = screen.height;
  shown.bitsPerPixel = screen.bitsPerPixel;
  shown.stride = screen.stride;
  shown.image_size = screen.image_size;
  shown.pixels = screen.pixels;
  showWindowContents(engine);
}

void paintWindowRect(Engine& engine, const ClipRect& rect) {
  const Surface& screen = engine.screenSurface;
  Surface& shown = engine.graphics.windowContents;
  if (!screen.hasImage()) return;
  // This cannot loop: paintWindow calls back only when the layouts match, and a mismatch sends it
  // to the full copy.
  if (shown.width != screen.width || shown.height != screen.height || shown.stride != screen.stride) {
    paintWindow(engine);
    return;
  }
  // With a width of 640, columns 600 to 700 become 600 to 639, which is 120 bytes a row; a
  // rectangle wholly outside ends up inverted and is dropped.
  int left = std::max(rect.left, 0), right = std::min(rect.right, screen.width - 1);
  int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, screen.height - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y)
    std::memcpy(shown.rowFromTop(y) + left * 3, screen.rowFromTop(y) + left * 3, static_cast<size_t>(right - left + 1) * 3);
  showWindowContents(engine, ClipRect{left, top, right, bottom});
}

}  // namespace torvane::graphics
