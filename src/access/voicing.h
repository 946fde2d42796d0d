#pragma once
// Self-voicing: with it on, each wait for the player speaks what the page gained since the last
// one, and the choice, menu entry or button that comes under the highlight is spoken.

#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::access {

// The key v: on speaks the page as it stands; off silences what is being spoken.
void toggleVoicing(Engine& engine);
// At a wait for the player: the page's text not yet spoken.
void voicePage(Engine& engine);
// A choice, menu entry or button came under the highlight (its text in Shift-JIS).
void voiceHighlight(Engine& engine, std::string_view sjis);

}  // namespace torvane::access
