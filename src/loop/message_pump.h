#pragma once
// Every wait pumps the engine's message queue itself, one message a turn.

#include "platform/message.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace torvane {
class Engine;
}

namespace torvane::loop {

enum class PumpSleep { Yes, No };

// Sleeps 2 ms (unless told not to), lets the platform fill the queue, takes at most one message
// has the host's dispatch hook do what it means. Gives whether a message was handled.
bool pumpOne(Engine& engine, PumpSleep sleep = PumpSleep::Yes);

// As `pumpOne`, but when no message waits it sleeps on, in whole 2 ms turns, until `wakeBy` (a
// millisecond time; none: no time of the caller's own) or the first turn at which anything can
// have come: input, the engine timer's tick while it has work, the next cell of an animated
// sprite or character. For waits whose turns change nothing in between: they wake seldom and
// still see every change at the same time.
bool pumpOneUntil(Engine& engine, std::optional<uint32_t> wakeBy);
// Of two millisecond times, the one that comes first as seen from `now`.
std::optional<uint32_t> earlier(std::optional<uint32_t> first, std::optional<uint32_t> second, uint32_t now);

// Takes the keyboard messages (characters, keys up and down) that `pumpOne` would give the
// window procedure, as a text field with the focus does.
using KeyboardFocus = std::function<void(const platform::Message&)>;
// As `pumpOneUntil`, with the keyboard going to `focus`, for a loop that sleeps `afterTurn` ms
// more after each pump.
bool pumpOneWithFocusUntil(Engine& engine, const KeyboardFocus& focus, std::optional<uint32_t> wakeBy,
                           uint32_t afterTurn);

// The skip key: Control (with `ctrlalt`: Control and Alt together), held while the window has
// the keyboard focus, or a game controller's skip button; a Control that makes a shortcut
// (Control+C) is none.
bool skipKeyHeld(Engine& engine);

// Whether the engine stands in a wait for the player that input can still end.
bool playerIsWaitedFor(const Engine& engine);
// Lets the platform fill the queue, telling it whether the player is waited for.
void pollPlatform(Engine& engine);

void removePendingMessages(Engine& engine, const std::function<bool(const platform::Message&)>& matches);

// Posts a mouse move to where the pointer is now, so that what lies under it is looked at again
// without the player moving the mouse.
void postPointerMove(Engine& engine);
// Moves the pointer to a game pixel, with the mouse-move message a real pointer would bring.
void movePointer(Engine& engine, int x, int y);

// Appends a menu command to the message queue, as a menu choice would.
void postMenuCommand(Engine& engine, int commandId);

void startEngineTimer(Engine& engine);
void stopEngineTimer(Engine& engine);

// Marks a stretch in which the engine waits for the player (headless `wait` input arrives then),
// or, with `waiting` false, a stretch inside such a wait in which the engine is busy on its own
// (a window effect) and the player's next input is not yet taken.
class PlayerWait {
 public:
  explicit PlayerWait(Engine& engine, bool waiting = true);
  ~PlayerWait();
  PlayerWait(const PlayerWait&) = delete;
  PlayerWait& operator=(const PlayerWait&) = delete;

 private:
  Engine& engine_;
  bool previous_;
};

// Marks a wait for the player that also ends by itself after a time.
class SelfEndingWait {
 public:
  explicit SelfEndingWait(Engine& engine);
  ~SelfEndingWait();
  SelfEndingWait(const SelfEndingWait&) = delete;
  SelfEndingWait& operator=(const SelfEndingWait&) = delete;

 private:
  Engine& engine_;
  bool previous_;
};

// One of the engine's own yes/no questions (its Japanese words, UTF-8, shown in the interface's
// language), asked as a wait for the player; whether the answer was yes.
bool askYesNo(Engine& engine, const char* questionJapanese, const char* titleJapanese);

}  // namespace torvane::loop
