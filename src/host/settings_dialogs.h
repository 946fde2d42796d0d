#pragma once
// The settings dialogs of the menu, the version box and the save/load dialog. Each is a wait
// for the player; headless input answers it like a message box.

namespace torvane {
class Engine;
}

namespace torvane::host {

// The version item: the variable editor in debug mode, else the version box.
void versionItem(Engine& engine);
void cdDriveDialog(Engine& engine);
void volumeDialog(Engine& engine);
void textSpeedDialog(Engine& engine);
void autoSpeedDialog(Engine& engine);

enum class SaveLoadForm { Save, Load };
// Opens and closes; it saves and loads nothing.
void saveLoadDialog(Engine& engine, SaveLoadForm form);

}  // namespace torvane::host
