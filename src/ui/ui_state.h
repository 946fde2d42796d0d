#pragma once
// Choices, the right-click system menu and its slot screen, buttons and the button wait: the
// settings and tables the script fills and the waits read.

#include "text/text_layers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::ui {

inline constexpr size_t kMaxChoices = 50;
inline constexpr size_t kMaxCustomChoices = 20;
inline constexpr int kButtonCapacity = 512;
inline constexpr int kMaxSaveSlots = 20;  // the slot screen numbers its rows "１" … "２０"

struct ChoiceVoices {
  std::string open;
  std::string over;
  std::string click;
};

struct MenuVoices {
  std::string open;
  std::string cancel;
  std::string over;
  std::string click;
  std::string invalid;
  std::string yes;
  std::string no;
};

// The font of the system menu, the yes/no question and the slot screen.
struct MenuFont {
  int width = 26;
  int height = 26;
  int pitchX = 26;
  int pitchY = 28;
  bool bold = false;
  bool shadow = false;
  int32_t tint = 0x999999;  // multiplied into the scene below the menu
};

struct ChoiceState {
  int32_t selectOnColour = 0xFFFFFF;
  int32_t selectOffColour = 0xAAAAAA;
  int32_t menuOnColour = 0xFFFFFF;
  int32_t menuOffColour = 0xAAAAAA;
  int32_t menuEmptyColour = 0x555599;  // empty save slots
  ChoiceVoices voices;
  MenuVoices menuVoices;
  MenuFont menuFont;
  // Set while the right-click handler runs: strings take the menu font and colours.
  bool menuMode = false;
  // The first string drawn after the menu opened lays the tinted scene down first.
  bool tintPending = false;
  // csel: the texts and labels the game's "customsel" routine builds buttons for.
  std::vector<std::string> customTexts;
  std::vector<std::string> customLabels;
};

struct MenuEntry {
  std::string text;
  int code = 0;
};

struct SystemMenuState {
  int rightClickEnabled = 1;  // rmode
  std::vector<MenuEntry> entries;
  bool systemCallActive = false;
  // The slot screen's titles and the word before each slot number (Shift-JIS), and the slots.
  std::string saveTitle;
  std::string loadTitle;
  std::string slotName;
  int slotCount = 9;
  // The page's text while the menu draws its own into the same layers.
  text::TextLayers backup;
};

// The kind of a button follows from its two source fields.
enum class ButtonKind { Sheet, Sprite, Extended, ChoiceText };

struct ButtonSlot {
  int number = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right = 0;   // left + width - 1
  int bottom = 0;  // top + height - 1
  int sourceX = 0;
  int sourceY = 0;
  std::string actionString;

  ButtonKind kind() const {
    if (sourceY <= -1000) return ButtonKind::Extended;
    if (sourceY < 0) return ButtonKind::Sprite;
    if (sourceX < 0) return ButtonKind::ChoiceText;
    return ButtonKind::Sheet;
  }
  int sprite() const { return sourceY <= -1000 ? -1000 - sourceY : -1 - sourceY; }
  int choice() const { return -1 - sourceX; }
};

// Which keys and events end the button wait with a code.
struct KeySwitches {
  bool pageUp = false;
  bool page = false;
  bool insert = false;
  bool zxc = false;
  bool enter = false;
  bool tab = false;  // getfunction is the window's own switch (host.switches.getFunction)
  bool cursor = false;
  bool skipOff = false;
};

struct ButtonWaitSettings {
  std::string defaultActionString;
  int maskNumber = 0;
  bool transparentHit = false;
  int areaLimit = 0;
  bool leftDownIsClick = false;
  int hoverReturnMin = 0;
  int hoverReturnMax = 0;
  bool noWindowErase = false;
  int timeoutMs = 0;
  bool timeoutWaitsVoice = false;
  bool escMovesCursor = false;
  int escCursorX = 0;
  int escCursorY = 0;
  bool spaceNotReturned = false;
  KeySwitches keys;
};

struct ButtonState {
  std::array<ButtonSlot, kButtonCapacity> slots;
  int buttonCount = 0;
  std::string sheetName;  // the image specification of the ButtonSheet (graphics.buttonSheet)
  ButtonWaitSettings settings;
  int elapsedAtEnd = 0;  // how long the last button wait lasted
};

// The host's dialogs the system menu opens.
struct UiHooks {
  void (*openSaveDialog)(Engine&) = nullptr;
  void (*openLoadDialog)(Engine&) = nullptr;
};

struct UiState {
  ChoiceState choices;
  SystemMenuState menu;
  ButtonState buttons;
};

}  // namespace torvane::ui
