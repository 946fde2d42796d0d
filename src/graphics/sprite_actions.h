#pragma once
// The action strings of extended buttons and `spstr`: letters that hide (C), show with a cell
// (P), move (M) sprites and play or stop a sound on a channel (S). Only the sprite records, the
// DirtyRect and the sounds change; showing the change is the caller's business.

#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

void runActionString(Engine& engine, std::string_view actions);

}  // namespace torvane::graphics
