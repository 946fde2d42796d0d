#pragma once
// The button wait: it lights the button under the pointer, lets the arrow keys walk the pointer
// over the buttons and ends on a click, a key the game asked for, a time-out or another event
// with a button number or a negative code. And the wait on the text links of the page.

namespace torvane {
class Engine;
}

namespace torvane::ui {

enum class WaitMode { Plain, Text, Select };

// Result codes besides button numbers.
namespace result {
constexpr int RightClick = -1;
constexpr int WheelAwayOrTimeout = -2;
constexpr int WheelToward = -3;
constexpr int LeftArea = -4;
constexpr int TimeoutWithWheel = -5;
constexpr int Escape = -10;
constexpr int Space = -11;
constexpr int PageUp = -12;
constexpr int PageDown = -13;
constexpr int Return = -19;
constexpr int Tab = -20;
constexpr int F1 = -21;  // F1 … F12: −21 … −32
constexpr int Up = -40;
constexpr int Right = -41;
constexpr int Down = -42;
constexpr int Left = -43;
constexpr int Insert = -50;
constexpr int Z = -51;
constexpr int X = -52;
constexpr int C = -53;
constexpr int SkipChanged = -60;
constexpr int AutoChanged = -61;
}  // namespace result

int buttonWait(Engine& engine, WaitMode mode);
// The text links `<n … >` of the page: the link's number, 0 for a click elsewhere, −1.
int linkWait(Engine& engine);

}  // namespace torvane::ui
