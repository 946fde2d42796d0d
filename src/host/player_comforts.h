#pragma once
// Comforts for the player that no game asks for: a screenshot key, muting while another window
// has the focus, a pointer that hides itself in full screen, and the read-text skip (menu_command).

#include <cstdint>
#include <optional>

namespace torvane {
class Engine;
}

namespace torvane::host {

// The pointer hides after resting this long in full screen.
inline constexpr uint32_t kPointerRestMs = 3000;

// F12: what the window shows now (the same picture --screenshot writes) as a PNG in the user's
// pictures folder, named after the game folder; a failure is one warning line on stderr.
void takeScreenshot(Engine& engine);

// The window lost or got back the keyboard focus.
void onFocusChanged(Engine& engine, bool focused);
// Mutes the sound while the switch is on and the window has no focus, else gives it back.
void applyFocusMute(Engine& engine);

// A mouse move to a game pixel: a move to a new place shows the pointer again.
void notePointerMove(Engine& engine, int x, int y);
// On the engine timer: in full screen a pointer that has rested kPointerRestMs is hidden.
void hideRestingPointer(Engine& engine);
// When the resting pointer is to be hidden; none when it is not to be.
std::optional<uint32_t> pointerHideDue(const Engine& engine);

}  // namespace torvane::host
