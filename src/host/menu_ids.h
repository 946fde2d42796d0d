#pragma once
// Command ids of the menu bar; the player's choices, the accelerator and the script all reach
// the menu through them.

namespace torvane::host::menu_id {

constexpr int Full = 40002;
constexpr int Window = 40003;
constexpr int Skip = 40006;
constexpr int ClickDefault = 40008;  // click-page mode off
constexpr int AutoMode = 40019;
constexpr int ToggleFullScreen = 40029;  // the accelerator Alt+Return

}  // namespace torvane::host::menu_id
