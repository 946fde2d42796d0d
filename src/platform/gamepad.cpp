/*
 * Turns controller buttons and stick movements into mouse and key messages. Both kinds of input
 * end in press and release, which keep one hold per control in holds_ and have a message queued
 * only when the first control takes up a target or the last one lets it go. On each poll the same
 * holds are walked to resend key-downs that are due, and the held-key queries count them too.
 */
#include "platform/gamepad.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace torvane::platform {
namespace {

// The unsigned difference read as signed stays right when the 32-bit clock wraps: from 0xFFFFFFF0
// to a now of 0x10 it gives 32, while a time still ahead gives a negative number.
int32_t since(uint32_t time, uint32_t now) { return static_cast<int32_t>(now - time); }

}  // namespace

void GamepadMapper::button(int pad, PadButton button, bool pressed, GamePoint pointer, uint32_t now,
                           MessageQueue& queue) {
  std::optional<Target> target;
  switch (button) {
    case PadButton::A: target = Target::LeftButton; break;
    case PadButton::B: case PadButton::Start: target = Target::RightButton; break;
    case PadButton::RightShoulder: target = Target::Skip; break;
    case PadButton::LeftShoulder: target = Target::Back; break;
    case PadButton::DpadUp: target = Target::Up; break;
    case PadButton::DpadDown: target = Target::Down; break;
    case PadButton::DpadLeft: target = Target::Left; break;
    case PadButton::DpadRight: target = Target::Right; break;
    default: break;
  }
  // X, Y, Back and Other have no target, so neither their press nor their release touches holds_.
  if (!target) return;
  const Control control{pad, static_cast<int>(button)};
  if (pressed)
    press(control, *target, pointer, now, queue);
  else
    release(control, pointer, queue);
}

void GamepadMapper::axis(int pad, PadAxis axis, int value, uint32_t now, MessageQueue& queue) {
  if (axis == PadAxis::Other) return;
  Stick& stick = sticks_[pad];
  (axis == PadAxis::LeftX ? stick.x : stick.y) = value;
  // One direction at a time, the one the stick leans to most, so a diagonal moves one step.
  std::optional<Target> direction;
  // With x 15000 and y -20000 the stick is past the dead zone and the larger y gives Up; equal
  // leans go to the vertical too. Inside the zone direction stays empty, which ends the stick's
  // hold below.
  if (std::max(std::abs(stick.x), std::abs(stick.y)) >= kDeadZone) {
    if (std::abs(stick.x) > std::abs(stick.y))
      direction = stick.x < 0 ? Target::Left : Target::Right;
    else
      direction = stick.y < 0 ? Target::Up : Target::Down;
  }
  const Control control{pad, kStickControl};
  auto held = holds_.find(control);
  // Leaning on in the same direction keeps the hold and its repeat time; a new hold for every
  // small movement would restart the delay.
  if (held != holds_.end() && direction && held->second.target == *direction) return;
  // Axes carry no pointer business: only directions are held by the stick.
  if (held != holds_.end()) release(control, {}, queue);
  // The old direction has to be released before this, because the whole stick is one control and
  // press ignores a control that already holds something.
  if (direction) press(control, *direction, {}, now, queue);
}

void GamepadMapper::repeat(uint32_t now, MessageQueue& queue) {
  for (auto& [control, hold] : holds_) {
    if (hold.target == Target::LeftButton || hold.target == Target::RightButton || hold.target == Target::Skip)
      continue;
    if (since(hold.nextRepeat, now) < 0) continue;
    // Counted from now rather than from the time that was due, so a late poll gives one key-down
    // and no burst to catch up.
    hold.nextRepeat = now + kRepeatInterval;
    emit(hold.target, true, {}, queue);
  }
}

void GamepadMapper::removed(int pad, GamePoint pointer, MessageQueue& queue) {
  // The controls are collected first because release erases from holds_, which must not happen
  // under the loop that walks it.
  std::vector<Control> controls;
  for (const auto& [control, hold] : holds_)
    if (control.first == pad) controls.push_back(control);
  for (const Control& control : controls) release(control, pointer, queue);
  sticks_.erase(pad);
}

// A button let go after this finds no hold, so its release sends nothing.
void GamepadMapper::forgetHeld() {
  holds_.clear();
  sticks_.clear();
}

bool GamepadMapper::isKeyHeld(int virtualKey) const {
  switch (virtualKey) {
    case key::Up: return holdersOf(Target::Up) > 0;
    case key::Down: return holdersOf(Target::Down) > 0;
    case key::Left: return holdersOf(Target::Left) > 0;
    case key::Right: return holdersOf(Target::Right) > 0;
    default: return false;
  }
}

bool GamepadMapper::skipHeld() const { return holdersOf(Target::Skip) > 0; }

void GamepadMapper::press(Control control, Target target, GamePoint pointer, uint32_t now, MessageQueue& queue) {
  // A second press of a control already held changes nothing and keeps its first repeat time.
  if (!holds_.try_emplace(control, Hold{target, now + kRepeatDelay}).second) return;
  // Two controls holding one thing (A on two controllers) make one press.
  if (holdersOf(target) == 1) emit(target, true, pointer, queue);
}

void GamepadMapper::release(Control control, GamePoint pointer, MessageQueue& queue) {
  auto held = holds_.find(control);
  if (held == holds_.end()) return;
  // Copied before the erase destroys the hold. The count below then covers only the other holders,
  // so the up message waits for the last of them.
  const Target target = held->second.target;
  holds_.erase(held);
  if (holdersOf(target) == 0) emit(target, false, pointer, queue);
}

int GamepadMapper::holdersOf(Target target) const {
  return static_cast<int>(
      std::count_if(holds_.begin(), holds_.end(), [&](const auto& entry) { return entry.second.target == target; }));
}

void GamepadMapper::emit(Target target, bool down, GamePoint pointer, MessageQueue& queue) const {
  Message message;
  switch (target) {
    case Target::LeftButton:
      message.kind = down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
      break;
    case Target::RightButton:
      message.kind = down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
      break;
    case Target::Skip:
      // The skip button is asked for (skipHeld), as the keyboard's Control is.
      return;
    case Target::Up: case Target::Down: case Target::Left: case Target::Right: case Target::Back:
      message.kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
      message.virtualKey = target == Target::Up     ? key::Up
                           : target == Target::Down ? key::Down
                           : target == Target::Left ? key::Left
                           : target == Target::Back ? key::Back
                                                    : key::Right;
      queue.push_back(message);
      return;
  }
  message.x = pointer.x;
  message.y = pointer.y;
  queue.push_back(message);
}

}  // namespace torvane::platform
