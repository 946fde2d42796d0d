#pragma once
// Strings drawn at once, without the text speed: choices, the system menu, the yes/no question
// and the slot screen.

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::ui {

// Draws `text` in `colour` (0xRRGGBB) at `column`, `line` of the text window, or at the pixel
// −column, −line where those are negative. Outside menu mode each cell's old picture is put
// back first and lines break with the kinsoku rules. When a string ends inside a line, the
// next one starts on the line below: `column` becomes 0 and `line` moves on (for cell
// positions). Gives the characters placed on its widest line, counting at most `charsPerLine`.
int drawString(Engine& engine, std::string_view text, int& column, int& line, int32_t colour);

// Hides the text window and shows the whole scene multiplied by the menu tint.
void showTintedScene(Engine& engine);

// Queues a voice of the menus and choices for the sound channels (empty = none).
void playMenuVoice(Engine& engine, const std::string& voice);

}  // namespace torvane::ui
