#pragma once
// The keys and menu items that step back through the pages played (Backspace, the controller's
// left shoulder), save and load the quick save (F5, F9 after a question) and resume the last
// session (the menu, --resume). Games that read the function keys themselves (getfunction) keep
// Backspace, F5 and F9.

#include "platform/message.h"

#include <cstdint>

namespace torvane {
class Engine;
}

namespace torvane::host {

// How long the quick save's notice stays over the scene.
inline constexpr uint32_t kNoticeMs = 1000;

// A key press the player's own keys take; false for any other.
bool onQuickKey(Engine& engine, const platform::Message& message);

void stepBackItem(Engine& engine);
void quickSaveItem(Engine& engine);
void quickLoadItem(Engine& engine);
void resumeItem(Engine& engine);

// --resume: right after the game started, the resume save is loaded; without one the game plays
// from its start, with a warning.
void resumeAtGameStart(Engine& engine);

}  // namespace torvane::host
