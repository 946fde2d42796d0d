#pragma once
// What the engine asks the window to draw besides the game: the menu bar and the settings
// dialogs. Texts are UTF-8; the engine decides what the controls mean.

#include <functional>
#include <string>
#include <vector>

namespace torvane::platform {

struct MenuEntry {
  std::string captionUtf8;
  int commandId = 0;  // posted as a Command message when chosen
  bool checked = false;
  bool popup = false;
  std::vector<MenuEntry> items;
};

// The strip above the game area: none (the game has no menu bar), kept empty (full screen
// while the pointer is away from the top), or showing the bar.
enum class MenuStrip { None, Empty, Shown };

struct SliderControl {
  std::string labelUtf8;
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  bool enabled = true;
};

enum class SliderOrientation { Horizontal, Vertical };

// A dialog of sliders without buttons: its close box and Escape close it, keeping the positions.
struct SliderDialogRequest {
  std::string titleUtf8;
  std::string headingUtf8;  // above the slider of a horizontal dialog
  std::string minimumEndUtf8;  // beside the slider's ends
  std::string maximumEndUtf8;
  SliderOrientation orientation = SliderOrientation::Horizontal;
  std::vector<SliderControl> sliders;
  int widthPixels = 0;  // 0: the dialog's own width
  // Called with every slider's position while one moves.
  std::function<void(const std::vector<int>&)> moved;
};

struct SliderDialogResult {
  bool cancelled = false;  // closed without its values (headless `answer cancel`)
  std::vector<int> positions;
};

// A list with OK and Cancel.
struct ListDialogRequest {
  std::string titleUtf8;
  std::vector<std::string> entriesUtf8;
  int selected = -1;
  std::string okUtf8 = "OK";
  std::string cancelUtf8 = "ｷｬﾝｾﾙ";
};

struct ListDialogResult {
  bool ok = false;
  int selected = -1;
};

}  // namespace torvane::platform
