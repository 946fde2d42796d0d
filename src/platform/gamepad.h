#pragma once
// A game controller played as the mouse and keyboard the games were written for: the backend
// hands over the controller's buttons and axes, and this turns them into the same message records
// (and held keys) a player at the keyboard and mouse would make.
//
//   A                  left click          B, Start        right click (system menu, cancel)
//   D-pad, left stick  Up/Down/Left/Right  right shoulder  skip while held
//                                          left shoulder   Backspace (a step back)
//
// A clicks where the pointer is (as the engine last placed or saw it), not as Return: the
// keyboard paths of choices, menus and buttons move the pointer onto the entry they highlight,
// and a click there chooses it in every wait, where Return would not in a button wait (there it
// is a key of its own, returned only when the script asked for keys).

#include "platform/message.h"
#include "platform/viewport.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace torvane::platform {

enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Other,
};

enum class PadAxis : uint8_t { LeftX, LeftY, Other };

class GamepadMapper {
 public:
  // Stick values run from -32768 to 32767 (down and right positive); inside this the stick rests.
  static constexpr int kDeadZone = 12000;
  // A held direction repeats its key-down as a held key of the keyboard does.
  static constexpr uint32_t kRepeatDelay = 400;
  static constexpr uint32_t kRepeatInterval = 100;

  // `pad` tells controllers apart; `pointer` is where a click lands.
  void button(int pad, PadButton button, bool pressed, GamePoint pointer, uint32_t now, MessageQueue& queue);
  void axis(int pad, PadAxis axis, int value, uint32_t now, MessageQueue& queue);
  // Repeats the held directions that are due; called on every poll.
  void repeat(uint32_t now, MessageQueue& queue);
  // The controller was unplugged: what it held is let go.
  void removed(int pad, GamePoint pointer, MessageQueue& queue);
  // Drops what every controller holds without any message, after a dialog that took the
  // controller's events itself.
  void forgetHeld();

  bool isKeyHeld(int virtualKey) const;
  bool skipHeld() const;

 private:
  // What one control of one controller holds down.
  enum class Target : uint8_t { LeftButton, RightButton, Skip, Up, Down, Left, Right, Back };
  struct Hold {
    Target target;
    uint32_t nextRepeat = 0;
  };
  struct Stick {
    int x = 0;
    int y = 0;
  };
  // Controls are numbered per pad: buttons by PadButton, the stick after them.
  using Control = std::pair<int, int>;
  static constexpr int kStickControl = 100;

  void press(Control control, Target target, GamePoint pointer, uint32_t now, MessageQueue& queue);
  void release(Control control, GamePoint pointer, MessageQueue& queue);
  int holdersOf(Target target) const;
  void emit(Target target, bool down, GamePoint pointer, MessageQueue& queue) const;

  std::map<Control, Hold> holds_;
  std::map<int, Stick> sticks_;
};

}  // namespace torvane::platform
