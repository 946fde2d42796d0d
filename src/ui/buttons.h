#pragma once
// The ButtonTable's operations: defining buttons, the action strings of extended buttons, and
// the hit test and highlight the button wait uses.

#include "ui/ui_state.h"

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::ui {

// Appends a slot at `buttonCount` (right and bottom computed here); 512 or more slots is the
// overflow error.
void appendButton(Engine& engine, ButtonSlot slot);
// right and bottom from the rectangle.
void setButtonCorners(ButtonSlot& slot);
// The overflow test every definition ends with.
void checkButtonOverflow(const Engine& engine);

// A slot of a sprite-based kind for sprite s, its rectangle taken from the sprite now.
ButtonSlot spriteButton(Engine& engine, int sprite, int number, ButtonKind kind);

// Interprets an action string: hides, shows, moves and re-cells sprites and starts or stops
// channel sounds; only the records and the DirtyRect change.
void runActionString(Engine& engine, const std::string& action);

// Whether a pixel of the current cell (x, y from the cell's top-left) lets the button below
// be hit.
bool pixelIsTransparent(const graphics::Surface& surface, int x, int y);

// The slot under the point (the last qualifying one), or −1.
int buttonAt(Engine& engine, int x, int y);

// Shows a slot as highlighted or as normal.
void highlightButton(Engine& engine, int slot, bool on);

// What the slot says when spoken: the text it shows (a choice text, a string sprite's text),
// else "ボタン" and its number. Shift-JIS.
std::string buttonName(Engine& engine, int slot);

// Game-start values: no time-out, no ButtonSheet name.
void setButtonGameStartValues(Engine& engine);
// btndef's reset of the wait settings.
void resetButtonWaitSettings(ButtonWaitSettings& settings);

}  // namespace torvane::ui
