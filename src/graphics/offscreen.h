#pragma once
// Drawing straight into the ScreenSurface, shared by the off-screen commands and the host
// callbacks plug-ins call.

namespace torvane {
class Engine;
}

namespace torvane::graphics {

struct Surface;

// Centre, scale in percent and angle in degrees of a turned drawing.
struct Turn {
  int cx = 0;
  int cy = 0;
  int sx = 100;
  int sy = 100;
  int angle = 0;
};

// What alpha a turned sprite keeps afterwards: the one it had, or the clamped one it was drawn with.
enum class KeptAlpha { Previous, Clamped };

// The cell clamped to 0 … cell_count and the alpha to 0 … 255, as the off-screen drawings set them.
void setCellAndAlpha(Surface& surface, int cell, int alpha);
// Channels clamped to 0 … 255.
void drawFill(Engine& engine, int red, int green, int blue);
void drawBackgroundOnScreen(Engine& engine);
void drawBackgroundTurned(Engine& engine, const Turn& turn);
// The cell (clamped to 0 … cell_count) and alpha (to 0 … 255) stay set on the sprite; a
// number outside 0 … 999 draws nothing.
void drawSpriteCell(Engine& engine, int number, int cell, int alpha, int x, int y);
void drawSpriteTurned(Engine& engine, int number, int cell, int alpha, const Turn& turn, KeptAlpha kept);

}  // namespace torvane::graphics
