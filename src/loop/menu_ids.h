#pragma once
// Command ids of the menu bar; the player's choices, the accelerator and every layer's posted
// commands reach the menu through them. Font items use their index into the font list (0 ... 179) as id.

namespace torvane::loop::menu_id {

constexpr int End = 40001;
constexpr int Full = 40002;
constexpr int Window = 40003;
constexpr int DefaultFont = 40004;
constexpr int Version = 40005;
constexpr int Skip = 40006;
constexpr int ClickPage = 40007;
constexpr int ClickDefault = 40008;  // click-page mode off
constexpr int TextSlow = 40014;
constexpr int TextMiddle = 40015;
constexpr int TextFast = 40016;
constexpr int WaveOn = 40017;
constexpr int WaveOff = 40018;
constexpr int Auto = 40019;
constexpr int CdDrive = 40020;
constexpr int CdOn = 40021;
constexpr int CdOff = 40022;
constexpr int VolumeDialog = 40024;
constexpr int ReadSkipStopOn = 40025;
constexpr int ReadSkipStopOff = 40026;
constexpr int Reset = 40028;
constexpr int ToggleFullScreen = 40029;  // the accelerator Alt+Return
constexpr int TextSpeedDialog = 40030;
constexpr int AutoSpeedDialog = 40031;
// The player comforts of this interpreter, past the ids games know.
constexpr int SkipOverRead = 40101;      // skip over read text to the next choice (the key k)
constexpr int MuteWhenInactive = 40102;  // switches muting while another window has the focus
constexpr int StepBack = 40103;          // back to the previous page (Backspace)
constexpr int QuickSave = 40104;         // F5
constexpr int QuickLoad = 40105;         // F9
constexpr int Resume = 40106;            // the resume save of the last session

// The close box and Escape of a dialog without buttons.
constexpr int DialogClose = 2;

}  // namespace torvane::loop::menu_id
