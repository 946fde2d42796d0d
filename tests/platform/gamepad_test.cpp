// A game controller's buttons and stick as the mouse and keyboard records the waits already read.

#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvane::platform {
namespace {

// A record written short: "LD 10,20" left down at a point, "KD Up" key down, and so on.
std::string describe(const Message& message) {
  // The return type is spelled out because the cases return string literals while the default
  // returns a std::string; with two different types the lambda's result could not be deduced.
  auto keyName = [](int virtualKey) -> std::string {
    switch (virtualKey) {
      case key::Up: return "Up";
      case key::Down: return "Down";
      case key::Left: return "Left";
      case key::Right: return "Right";
      case key::Back: return "BackSpace";
      default: return std::to_string(virtualKey);
    }
  };
  // Only mouse records are written with a point, so a key record's x and y take no part in any
  // comparison here.
  auto at = [&] { return " " + std::to_string(message.x) + "," + std::to_string(message.y); };
  switch (message.kind) {
    case MessageKind::LeftButtonDown: return "LD" + at();
    case MessageKind::LeftButtonUp: return "LU" + at();
    case MessageKind::RightButtonDown: return "RD" + at();
    case MessageKind::RightButtonUp: return "RU" + at();
    case MessageKind::KeyDown: return "KD " + keyName(message.virtualKey);
    case MessageKind::KeyUp: return "KU " + keyName(message.virtualKey);
    // A kind not expected here still yields a text, so a stray record makes the comparison fail
    // instead of going unseen.
    default: return "other";
  }
}

// Emptying the queue on each call means an expectation sees just the records made since the
// previous drain; several tests call it for that alone and drop the result.
std::vector<std::string> drain(MessageQueue& queue) {
  std::vector<std::string> records;
  for (const Message& message : queue) records.push_back(describe(message));
  queue.clear();
  return records;
}

using Records = std::vector<std::string>;

// Empty record lists mean that the button must put nothing in the queue, not that the check is
// left out.
struct ButtonCase {
  const char* name;
  PadButton button;
  Records onPress;
  Records onRelease;
};

void PrintTo(const ButtonCase& test, std::ostream* out) { *out << test.name; }

class GamepadButtons : public ::testing::TestWithParam<ButtonCase> {};

// Press and release are drained apart, so a release sent too early, together with the press, would
// fail the first comparison.
TEST_P(GamepadButtons, PressAndReleaseMakeTheRecordsOfMouseAndKeys) {
  const ButtonCase& test = GetParam();
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, test.button, true, {120, 45}, 1000, queue);
  EXPECT_EQ(drain(queue), test.onPress);
  // The pointer may have moved (a key path put it on an entry) before the release.
  mapper.button(0, test.button, false, {130, 50}, 1050, queue);
  // The expected release carries 130,50, the point given with the release; a mapper that
  // remembered the press would give 120,45 and fail.
  EXPECT_EQ(drain(queue), test.onRelease);
}

// The case names are used unchanged as test names, so they may hold only letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Mapping, GamepadButtons,
    ::testing::Values(ButtonCase{"a_clicks_left_at_the_pointer", PadButton::A, {"LD 120,45"}, {"LU 130,50"}},
                      ButtonCase{"b_clicks_right", PadButton::B, {"RD 120,45"}, {"RU 130,50"}},
                      ButtonCase{"start_opens_the_menu_as_a_right_click", PadButton::Start, {"RD 120,45"},
                                 {"RU 130,50"}},
                      ButtonCase{"dpad_up", PadButton::DpadUp, {"KD Up"}, {"KU Up"}},
                      ButtonCase{"dpad_down", PadButton::DpadDown, {"KD Down"}, {"KU Down"}},
                      ButtonCase{"dpad_left", PadButton::DpadLeft, {"KD Left"}, {"KU Left"}},
                      ButtonCase{"dpad_right", PadButton::DpadRight, {"KD Right"}, {"KU Right"}},
                      // Skipping is asked for while it is held; it types nothing.
                      ButtonCase{"shoulder_is_no_record", PadButton::RightShoulder, {}, {}},
                      ButtonCase{"left_shoulder_steps_back_as_backspace", PadButton::LeftShoulder, {"KD BackSpace"},
                                 {"KU BackSpace"}},
                      ButtonCase{"unmapped_button", PadButton::X, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Held state is asked of the mapper itself and does not depend on the queue, which is never
// drained here. The shoulder shows up through skipHeld alone: it must not pass for a held Control
// key.
TEST(Gamepad, HeldDirectionsAndSkipAreAskedForAsKeys) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, PadButton::DpadDown, true, {}, 0, queue);
  mapper.button(0, PadButton::RightShoulder, true, {}, 0, queue);
  EXPECT_TRUE(mapper.isKeyHeld(key::Down));
  EXPECT_FALSE(mapper.isKeyHeld(key::Up));
  EXPECT_FALSE(mapper.isKeyHeld(key::Control));
  EXPECT_TRUE(mapper.skipHeld());
  mapper.button(0, PadButton::DpadDown, false, {}, 10, queue);
  mapper.button(0, PadButton::RightShoulder, false, {}, 10, queue);
  EXPECT_FALSE(mapper.isKeyHeld(key::Down));
  EXPECT_FALSE(mapper.skipHeld());
}

// The moves are fed in order to one controller, and the expected records cover the whole sequence,
// not just its last move.
struct StickCase {
  const char* name;
  std::vector<std::pair<PadAxis, int>> moves;
  Records expected;
  // The value 0 equals none of the four directions, so each of them must then be reported as not
  // held.
  int heldKey;  // 0: none held at the end
};

void PrintTo(const StickCase& test, std::ostream* out) { *out << test.name; }

class GamepadStick : public ::testing::TestWithParam<StickCase> {};

TEST_P(GamepadStick, LeansBeyondTheDeadZoneAreDirections) {
  const StickCase& test = GetParam();
  GamepadMapper mapper;
  MessageQueue queue;
  for (const auto& [axis, value] : test.moves) mapper.axis(0, axis, value, 0, queue);
  EXPECT_EQ(drain(queue), test.expected);
  // All four directions are asked for, so one left held after the stick moved on is caught as well
  // as one missing.
  for (int direction : {key::Up, key::Down, key::Left, key::Right})
    EXPECT_EQ(mapper.isKeyHeld(direction), direction == test.heldKey) << direction;
}

// The first value that counts as a lean: kEdge - 1 is still rest, while kEdge itself already
// presses, in either sign.
constexpr int kEdge = GamepadMapper::kDeadZone;

// Negative LeftY is up and positive is down. In the diagonal case LeftX 20000 presses Right; then
// LeftY -25000 is the stronger lean, so Right is let go before Up is pressed, which gives three
// records. In the wiggling case LeftX 5000 stays weaker than LeftY 30000, so Down is kept and no
// record is added.
INSTANTIATE_TEST_SUITE_P(
    Leans, GamepadStick,
    ::testing::Values(
        StickCase{"resting_drift_is_nothing", {{PadAxis::LeftX, kEdge - 1}, {PadAxis::LeftY, -(kEdge - 1)}}, {}, 0},
        StickCase{"up_at_the_edge", {{PadAxis::LeftY, -kEdge}}, {"KD Up"}, key::Up},
        StickCase{"full_right", {{PadAxis::LeftX, 32767}}, {"KD Right"}, key::Right},
        StickCase{"full_left", {{PadAxis::LeftX, -32768}}, {"KD Left"}, key::Left},
        StickCase{"back_to_rest_lets_go", {{PadAxis::LeftY, 30000}, {PadAxis::LeftY, 2000}}, {"KD Down", "KU Down"}, 0},
        StickCase{"wiggling_inside_one_direction_is_one_press",
                  {{PadAxis::LeftY, 20000}, {PadAxis::LeftY, 30000}, {PadAxis::LeftX, 5000}},
                  {"KD Down"},
                  key::Down},
        // A diagonal is the axis leant on most: one step, never two at once.
        StickCase{"diagonal_takes_the_stronger_axis",
                  {{PadAxis::LeftX, 20000}, {PadAxis::LeftY, -25000}},
                  {"KD Right", "KU Right", "KD Up"},
                  key::Up},
        StickCase{"right_stick_moves_nothing", {{PadAxis::Other, 32767}}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first repeat is due kRepeatDelay after the press and the next one kRepeatInterval after
// that. Each limit is tried one tick early, where nothing may come, and then exactly on time.
TEST(Gamepad, HeldDirectionRepeatsLikeAHeldKey) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, PadButton::DpadDown, true, {}, 1000, queue);
  drain(queue);
  mapper.repeat(1000 + GamepadMapper::kRepeatDelay - 1, queue);
  EXPECT_TRUE(drain(queue).empty());
  mapper.repeat(1000 + GamepadMapper::kRepeatDelay, queue);
  EXPECT_EQ(drain(queue), Records{"KD Down"});
  mapper.repeat(1000 + GamepadMapper::kRepeatDelay + GamepadMapper::kRepeatInterval - 1, queue);
  EXPECT_TRUE(drain(queue).empty());
  mapper.repeat(1000 + GamepadMapper::kRepeatDelay + GamepadMapper::kRepeatInterval, queue);
  EXPECT_EQ(drain(queue), Records{"KD Down"});
  mapper.button(0, PadButton::DpadDown, false, {}, 2000, queue);
  // Long after the release nothing more is due: the drain finds the KU Down of the release and no
  // further KD.
  mapper.repeat(5000, queue);
  EXPECT_EQ(drain(queue), Records{"KU Down"});
}

// Both controls are still held at 10000, so it is their kind, not a release, that keeps them from
// repeating.
TEST(Gamepad, ClicksAndSkipDoNotRepeat) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, PadButton::A, true, {1, 2}, 0, queue);
  mapper.button(0, PadButton::RightShoulder, true, {}, 0, queue);
  drain(queue);
  mapper.repeat(10000, queue);
  EXPECT_TRUE(drain(queue).empty());
}

// The press comes 256 ticks before the 32-bit counter returns to 0, so with a delay of 256 or more
// the second time is a smaller number than the first. The repeat is still due, because the
// unsigned difference of the two is exactly the delay.
TEST(Gamepad, RepeatSurvivesTheCounterWrapping) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.axis(0, PadAxis::LeftY, -32768, 0xFFFFFF00u, queue);
  drain(queue);
  mapper.repeat(0xFFFFFF00u + GamepadMapper::kRepeatDelay, queue);
  EXPECT_EQ(drain(queue), Records{"KD Up"});
}

// The Up key is held by the pad and the stick of one controller, the left button by two
// controllers. Only the first hold of a target makes a press, and only the end of its last hold
// makes a release.
TEST(Gamepad, TwoControlsOnOneTargetPressOnceAndLetGoWithTheLast) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, PadButton::DpadUp, true, {}, 0, queue);
  mapper.axis(0, PadAxis::LeftY, -32768, 0, queue);
  mapper.button(1, PadButton::A, true, {5, 5}, 0, queue);
  mapper.button(0, PadButton::A, true, {5, 5}, 0, queue);
  EXPECT_EQ(drain(queue), (Records{"KD Up", "LD 5,5"}));
  mapper.button(0, PadButton::DpadUp, false, {}, 0, queue);
  mapper.button(1, PadButton::A, false, {5, 5}, 0, queue);
  // One hold of each target has ended but another remains, so no record may come yet.
  EXPECT_TRUE(drain(queue).empty());
  EXPECT_TRUE(mapper.isKeyHeld(key::Up));
  mapper.axis(0, PadAxis::LeftY, 0, 0, queue);
  mapper.button(0, PadButton::A, false, {6, 6}, 0, queue);
  // The button's release carries 6,6, the point given with the last control to let go.
  EXPECT_EQ(drain(queue), (Records{"KU Up", "LU 6,6"}));
}

// Removal must release what controller 3 alone held, the left button at the point passed in and
// the Right key, and end its skip without a record. Controller 4 keeps its own hold.
TEST(Gamepad, UnpluggedControllerLetsGoOfWhatItHeld) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(3, PadButton::A, true, {10, 10}, 0, queue);
  mapper.button(3, PadButton::RightShoulder, true, {}, 0, queue);
  mapper.axis(3, PadAxis::LeftX, 32767, 0, queue);
  mapper.button(4, PadButton::DpadDown, true, {}, 0, queue);
  drain(queue);
  mapper.removed(3, {20, 30}, queue);
  Records records = drain(queue);
  // Sorting leaves the order of the releases open; only which records are made matters. It puts KU
  // before LU.
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (Records{"KU Right", "LU 20,30"}));
  EXPECT_FALSE(mapper.skipHeld());
  EXPECT_TRUE(mapper.isKeyHeld(key::Down));  // the other controller still holds it
  // The same number on a controller plugged in later starts from rest.
  mapper.axis(3, PadAxis::LeftY, -32768, 0, queue);
  // Had the Right hold of the removed controller been kept, a KU Right would come before this
  // press.
  EXPECT_EQ(drain(queue), Records{"KD Up"});
}

// After forgetHeld the buttons are still physically down, so their releases arrive later. These
// must make no record, since the holds they would end are gone, and the forgotten direction must
// not repeat either.
TEST(Gamepad, ForgottenHoldsEndWithoutRecords) {
  GamepadMapper mapper;
  MessageQueue queue;
  mapper.button(0, PadButton::A, true, {0, 0}, 0, queue);
  mapper.button(0, PadButton::DpadLeft, true, {}, 0, queue);
  drain(queue);
  mapper.forgetHeld();
  EXPECT_FALSE(mapper.isKeyHeld(key::Left));
  mapper.button(0, PadButton::A, false, {0, 0}, 10, queue);
  mapper.button(0, PadButton::DpadLeft, false, {}, 10, queue);
  mapper.repeat(10000, queue);
  EXPECT_TRUE(drain(queue).empty());
}

}  // namespace
}  // namespace torvane::platform
