#pragma once
// The engine's own message records, shaped like the messages of the platform games were written
// for. Backends translate their events into these; the engine posts its own (menu commands,
// timer) into the same queue.

#include <cstdint>
#include <deque>
#include <string_view>

namespace torvane::platform {

enum class MessageKind : uint8_t {
  LeftButtonDown,
  LeftButtonUp,
  RightButtonDown,
  RightButtonUp,
  MouseMove,
  MouseWheel,
  Char,
  KeyDown,
  KeyUp,
  Command,  // a menu command id
  Close,    // the window's close box
  Timer,    // the 10 ms engine timer
  Paint,
  Restored,  // the window came back from being minimised
  FocusLost,    // the window lost the keyboard focus to another window
  FocusGained,  // and got it back
};

struct Message {
  MessageKind kind = MessageKind::Paint;
  int x = 0;              // mouse messages: position in game pixels
  int y = 0;
  int wheelDelta = 0;     // MouseWheel: +120 per notch away from the player, -120 towards
  int virtualKey = 0;     // KeyDown, KeyUp
  bool withAlt = false;   // KeyDown, KeyUp: Alt was held (the system-key form)
  uint32_t character = 0; // Char: the character code (a Shift-JIS pair as lead << 8 | trail)
  int commandId = 0;      // Command
};

using MessageQueue = std::deque<Message>;

// Queues a Char message for every character of Shift-JIS text (a pair for a double-byte one).
void pushTypedCharacters(std::string_view sjis, MessageQueue& queue);

// Virtual key codes, as the games' platform numbers them.
namespace key {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Alt = 0x12;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int F1 = 0x70;  // F1 ... F12 are consecutive
constexpr int F10 = 0x79;
constexpr int F12 = 0x7B;
}  // namespace key

}  // namespace torvane::platform
