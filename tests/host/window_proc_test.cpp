// The window procedure on an engine over the headless platform: what each message records,
// the display modes and the menu strip of full screen.

#include "host/display_mode.h"
#include "engine/engine.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "host/window_proc.h"
#include "platform/headless/headless_platform.h"
#include "script/dispatcher.h"
#include "support/cursor_fixtures.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using host::Handling;
using host::windowProc;
using platform::Message;
using platform::MessageKind;

// A display that refuses every change of mode.
class RefusingPlatform : public platform::HeadlessPlatform {
 public:
  // The base class gets an empty input script and no time limit, so the refused change of mode is
  // the only thing that sets this display apart from the ordinary headless one.
  RefusingPlatform() : HeadlessPlatform({}, platform::TimeLimit(std::nullopt)) {}
  // The base class is not called, so its own record of full screen stays as it was. The argument
  // is ignored, which makes the refusal cover leaving full screen as well as entering it.
  bool setFullScreen(bool) override { return false; }
};

class WindowProc : public ::testing::Test {
 protected:
  // Fills in only the kind and the position; the remaining fields keep whatever defaults Message
  // gives them.
  Message mouse(MessageKind kind, int x, int y) {
    Message message;
    message.kind = kind;
    message.x = x;
    message.y = y;
    return message;
  }
  // The character is passed as 32 bits, so a code above 255, such as the 0x82A0 used below,
  // arrives whole.
  Message typed(uint32_t character) {
    Message message;
    message.kind = MessageKind::Char;
    message.character = character;
    return message;
  }
  // withAlt says that Alt was held during this key event. It is separate from Alt's own press and
  // release, which tests send as messages with virtualKey set to Alt.
  Message key(MessageKind kind, int virtualKey, bool withAlt = false) {
    Message message;
    message.kind = kind;
    message.virtualKey = virtualKey;
    message.withAlt = withAlt;
    return message;
  }
  // Runs the window procedure on every message in the queue, including those it posts.
  void drainQueue() {
    // Handling one message may post another, so the loop runs until the queue is empty rather than
    // over a fixed count. The limit of 100 turns stops messages that keep posting each other from
    // hanging the test; reaching it leaves the rest in the queue without a failure.
    for (int guard = 0; guard < 100 && !engine.loop.queue.empty(); ++guard) loop::pumpOne(engine, loop::PumpSleep::No);
  }
  // Only looks at the queue and removes nothing, so a test can check what was posted and then
  // still call drainQueue to have it carried out. Messages of other kinds are skipped.
  std::vector<int> queuedCommands() const {
    std::vector<int> ids;
    for (const Message& message : engine.loop.queue)
      if (message.kind == MessageKind::Command) ids.push_back(message.commandId);
    return ids;
  }

  // The order of these three members matters: engine is built from platform and the game's path,
  // so both must be declared before it, and it is destroyed before them.
  GameFolder game;
  platform::HeadlessPlatform platform{{}, platform::TimeLimit(std::nullopt)};
  Engine engine{platform, game.path()};
};

TEST_F(WindowProc, LeftClickSetsClickFlagAndPosition) {
  // Press and release are given different positions so that the checks can tell them apart: the
  // recorded click must be the release at 30,40, not the press at 10,20.
  windowProc(engine, mouse(MessageKind::LeftButtonDown, 10, 20));
  windowProc(engine, mouse(MessageKind::LeftButtonUp, 30, 40));
  EXPECT_TRUE(engine.host.clickFlag);
  EXPECT_FALSE(engine.host.rightClickFlag);
  EXPECT_EQ(engine.host.clickX, 30);
  EXPECT_EQ(engine.host.clickY, 40);
}

TEST_F(WindowProc, RightClickSetsOnlyRightClickFlag) {
  windowProc(engine, mouse(MessageKind::RightButtonUp, 5, 6));
  EXPECT_TRUE(engine.host.rightClickFlag);
  EXPECT_FALSE(engine.host.clickFlag);
  EXPECT_EQ(engine.host.clickX, 5);
}

// One click made while skip mode, automatic mode or both are on.
struct ModeCase {
  const char* name;
  bool skip, autoMode;
  MessageKind button;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name
// in failure messages instead of dumping its bytes.
void PrintTo(const ModeCase& test, std::ostream* out) { *out << test.name; }

// WindowProc is a plain fixture, so the parameter has to come from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ClickInMode : public WindowProc, public ::testing::WithParamInterface<ModeCase> {};

// The click is used up by switching the modes off: the wait it would end keeps waiting.
TEST_P(ClickInMode, OnlySwitchesSkipAndAutoOff) {
  const ModeCase& test = GetParam();
  engine.script.skipMode = test.skip;
  engine.script.autoMode = test.autoMode;
  // A starting value that differs from the click's 100 shows whether the position was recorded. It
  // must still be 1 afterwards.
  engine.host.clickX = 1;
  windowProc(engine, mouse(test.button, 100, 100));
  EXPECT_FALSE(engine.script.skipMode);
  EXPECT_FALSE(engine.script.autoMode);
  EXPECT_FALSE(engine.host.clickFlag);
  EXPECT_FALSE(engine.host.rightClickFlag);
  EXPECT_EQ(engine.host.clickX, 1);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ClickInMode,
                         ::testing::Values(ModeCase{"skip_left", true, false, MessageKind::LeftButtonUp},
                                           ModeCase{"auto_left", false, true, MessageKind::LeftButtonUp},
                                           ModeCase{"both_left", true, true, MessageKind::LeftButtonUp},
                                           ModeCase{"skip_right", true, false, MessageKind::RightButtonUp},
                                           ModeCase{"auto_right", false, true, MessageKind::RightButtonUp}),
                         [](const auto& info) { return std::string(info.param.name); });

// All four characters switch skip mode off and are recorded, but only the space and Return also
// count as a click.
TEST_F(WindowProc, TypedCharactersEndSkipModeAndBlankOrReturnClick) {
  struct Case {
    uint32_t character;
    bool clicks;
  };
  for (Case test : {Case{' ', true}, Case{'\r', true}, Case{'a', false}, Case{0x82A0, false}}) {
    // Both flags are set afresh for each character, because the turn before has switched skip mode
    // off and may have left the click flag on.
    engine.script.skipMode = true;
    engine.host.clickFlag = false;
    windowProc(engine, typed(test.character));
    EXPECT_FALSE(engine.script.skipMode) << test.character;
    EXPECT_EQ(engine.host.clickFlag, test.clicks) << test.character;
    // clickX also serves as the place for the typed character's code: a space leaves 32 there and
    // 'a' leaves 97.
    EXPECT_EQ(engine.host.clickX, static_cast<int>(test.character));
  }
  EXPECT_TRUE(queuedCommands().empty());
}

// The letter does not act at once: the window procedure puts a Skip command in the queue for a
// later turn of the pump, and no click is recorded.
TEST_F(WindowProc, LetterNPostsTheSkipCommand) {
  windowProc(engine, typed('n'));
  EXPECT_EQ(queuedCommands(), std::vector<int>{loop::menu_id::Skip});
  EXPECT_FALSE(engine.host.clickFlag);
}

TEST_F(WindowProc, WheelRecordsSignedDelta) {
  Message wheel;
  wheel.kind = MessageKind::MouseWheel;
  wheel.wheelDelta = -120;
  windowProc(engine, wheel);
  // The wheel shares clickX with clicks and typed characters, so the value has to be read together
  // with lastMessage. The sign must survive, as it carries the direction.
  EXPECT_EQ(engine.host.clickX, -120);
  EXPECT_EQ(engine.host.lastWheelDelta, -120);
  EXPECT_EQ(engine.host.lastMessage, MessageKind::MouseWheel);
}

TEST_F(WindowProc, FullScreenShowsMenuStripOnlyAtTheTop) {
  host::enterFullScreen(engine);
  ASSERT_TRUE(engine.host.fullScreen);
  ASSERT_TRUE(platform.isFullScreen());
  EXPECT_TRUE(engine.host.menuOffForFullScreen);
  // The switch posts a pointer at the top, which brings the menu bar on.
  drainQueue();
  // The flag was true just after the switch and is false only now, so whoever calls
  // enterFullScreen sees the bar come on once the queue has been pumped.
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
  struct Step {
    int y;
    bool menuOff;
  };
  // The strip covers rows 0 to 19: at 19 the menu stays on, and at 20 it goes off. Row 0 brings it
  // back from 300, and the last step, 25, puts it off again so that the Alt release below has
  // something to change.
  for (Step step : {Step{19, false}, Step{20, true}, Step{300, true}, Step{0, false}, Step{25, true}}) {
    windowProc(engine, mouse(MessageKind::MouseMove, 50, step.y));
    EXPECT_EQ(engine.host.menuOffForFullScreen, step.menuOff) << step.y;
    EXPECT_EQ(engine.host.clickY, step.y);
  }
  // Releasing Alt brings it back too.
  windowProc(engine, key(MessageKind::KeyUp, platform::key::Alt));
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
}

TEST_F(WindowProc, WithDeletedMenuTheStripNeverComesOn) {
  // menuHidden is set before the switch and outranks every way of bringing the bar back: the
  // posted pointer, a pointer at row 0 and the release of Alt all leave it off.
  engine.host.menuHidden = true;
  host::enterFullScreen(engine);
  drainQueue();
  windowProc(engine, mouse(MessageKind::MouseMove, 50, 0));
  windowProc(engine, key(MessageKind::KeyUp, platform::key::Alt));
  EXPECT_TRUE(engine.host.menuOffForFullScreen);
}

// Row 300 would put the menu off in full screen, but the rule of the top strip must not apply
// while the game is in a window.
TEST_F(WindowProc, InAWindowThePointerLeavesTheMenuAlone) {
  windowProc(engine, mouse(MessageKind::MouseMove, 50, 300));
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
}

TEST_F(WindowProc, AltReturnTogglesThroughTheAccelerator) {
  // The key goes into the queue instead of straight to windowProc, because the accelerator is
  // reached by way of the message pump.
  engine.loop.queue.push_back(key(MessageKind::KeyDown, platform::key::Return, true));
  drainQueue();
  EXPECT_TRUE(engine.host.fullScreen);
  EXPECT_TRUE(platform.isFullScreen());
  // Return as a typed character counts as a click, so this shows that the accelerator used the key
  // up.
  EXPECT_FALSE(engine.host.clickFlag);
  engine.loop.queue.push_back(key(MessageKind::KeyDown, platform::key::Return, true));
  drainQueue();
  EXPECT_FALSE(engine.host.fullScreen);
  EXPECT_FALSE(platform.isFullScreen());
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
  // Return without Alt is no accelerator.
  engine.loop.queue.push_back(key(MessageKind::KeyDown, platform::key::Return));
  drainQueue();
  EXPECT_FALSE(engine.host.fullScreen);
}

// A real switch to full screen posts a pointer message, so an empty queue is the sign that a call
// did nothing.
TEST_F(WindowProc, EnteringTwiceOrLeavingAWindowChangesNothing) {
  host::leaveFullScreen(engine);
  EXPECT_FALSE(engine.host.fullScreen);
  EXPECT_TRUE(engine.loop.queue.empty());
  host::enterFullScreen(engine);
  // Throws away what the first entry posted; anything found in the queue afterwards would have
  // come from the second call.
  engine.loop.queue.clear();
  host::enterFullScreen(engine);
  EXPECT_TRUE(engine.loop.queue.empty());
  EXPECT_TRUE(engine.host.fullScreen);
}

// With the switch on, both the press and the release of F10 must come back as Done, or the menu
// would still see half of the key. F1 + 8 is F9, which keeps its default handling even then.
TEST_F(WindowProc, FunctionKeyTenIsKeptFromTheMenuWithGetfunction) {
  for (MessageKind kind : {MessageKind::KeyDown, MessageKind::KeyUp}) {
    engine.host.switches.getFunction = false;
    EXPECT_EQ(windowProc(engine, key(kind, platform::key::F10)), Handling::Default);
    engine.host.switches.getFunction = true;
    EXPECT_EQ(windowProc(engine, key(kind, platform::key::F10)), Handling::Done);
    EXPECT_EQ(windowProc(engine, key(kind, platform::key::F1 + 8)), Handling::Default);
  }
}

// What the keys and buttons between an Alt press and its release make of the release.
TEST_F(WindowProc, F10OrALoneAltGivesTheMenuBarTheKeyboard) {
  using platform::key::Alt;
  // The messages are queued in order and pumped; activations is how many times the menu bar should
  // be given the keyboard as a result.
  struct Case {
    const char* name;
    std::vector<Message> messages;
    int activations;
  };
  const Message altDown = key(MessageKind::KeyDown, Alt), altUp = key(MessageKind::KeyUp, Alt);
  // Alt's release counts only if its press was seen and no other key press or mouse button came in
  // between. The last case presses Alt without releasing it, so a case added after it would start
  // with that press still open.
  const std::vector<Case> cases{
      {"a lone alt", {altDown, altUp}, 1},
      {"f10", {key(MessageKind::KeyDown, platform::key::F10), key(MessageKind::KeyUp, platform::key::F10)}, 1},
      {"alt as part of alt+return",
       {altDown, key(MessageKind::KeyDown, platform::key::Return, true),
        key(MessageKind::KeyUp, platform::key::Return, true), altUp},
       0},
      {"alt as part of control+alt", {key(MessageKind::KeyDown, platform::key::Control), altDown,
                                      key(MessageKind::KeyDown, platform::key::Control), altUp},
       0},
      {"a click while alt is held", {altDown, mouse(MessageKind::LeftButtonDown, 5, 5), altUp}, 0},
      {"a release without its press", {altUp}, 0},
      {"another key released", {altDown, key(MessageKind::KeyUp, platform::key::Space)}, 0},
  };
  for (const Case& test : cases) {
    // The platform's counter runs on through all the cases, so each is judged by the increase
    // since this point.
    const int before = platform.menuActivations();
    for (const Message& message : test.messages) engine.loop.queue.push_back(message);
    drainQueue();
    EXPECT_EQ(platform.menuActivations() - before, test.activations) << test.name;
    // The Alt+Return case leaves the engine in full screen. Going back to the window and emptying
    // the queue gives the next case the same start as the others.
    if (engine.host.fullScreen) {
      host::leaveFullScreen(engine);
      drainQueue();
    }
  }
}

// The activation counter is not reset between the stages, so the expected totals run 0 after F10,
// 1 after Alt in the window, 2 after Alt in full screen, and still 2 once the menu is deleted.
TEST_F(WindowProc, NoKeyGivesTheKeyboardToABarThatIsNotShown) {
  const Message altDown = key(MessageKind::KeyDown, platform::key::Alt);
  const Message altUp = key(MessageKind::KeyUp, platform::key::Alt);
  // getfunction keeps F10 for the game's button waits; Alt still opens the bar.
  engine.host.switches.getFunction = true;
  for (const Message& message : {key(MessageKind::KeyDown, platform::key::F10), key(MessageKind::KeyUp, platform::key::F10)})
    engine.loop.queue.push_back(message);
  drainQueue();
  EXPECT_EQ(platform.menuActivations(), 0);
  engine.loop.queue.push_back(altDown);
  engine.loop.queue.push_back(altUp);
  drainQueue();
  EXPECT_EQ(platform.menuActivations(), 1);
  // In full screen a lone Alt first brings the bar back, then gives it the keyboard.
  host::enterFullScreen(engine);
  drainQueue();
  // Entering full screen has just brought the bar on through its posted pointer, so the pointer
  // must move below the strip to put the bar off before Alt is tried.
  windowProc(engine, mouse(MessageKind::MouseMove, 50, 300));
  ASSERT_TRUE(engine.host.menuOffForFullScreen);
  engine.loop.queue.push_back(altDown);
  engine.loop.queue.push_back(altUp);
  drainQueue();
  EXPECT_EQ(platform.menuStrip(), platform::MenuStrip::Shown);
  EXPECT_EQ(platform.menuActivations(), 2);
  // After deletemenu there is no bar to give it to.
  engine.host.menuHidden = true;
  engine.loop.queue.push_back(altDown);
  engine.loop.queue.push_back(altUp);
  drainQueue();
  EXPECT_EQ(platform.menuActivations(), 2);
}

// Minimising takes the platform out of full screen while engine.host.fullScreen stays true. That
// difference is what lets a restore know which display to go back to.
TEST_F(WindowProc, RestoringAMinimisedFullScreenEntersFullScreenAgain) {
  host::enterFullScreen(engine);
  drainQueue();
  platform.minimizeWindow();
  EXPECT_TRUE(platform.minimized());
  EXPECT_FALSE(platform.isFullScreen());
  EXPECT_TRUE(engine.host.fullScreen);
  windowProc(engine, Message{MessageKind::Restored});
  // The restore only posts the Full command; the display switches when the queue is drained below.
  // The command must therefore work although host.fullScreen is already true.
  EXPECT_EQ(queuedCommands(), std::vector<int>{loop::menu_id::Full});
  drainQueue();
  EXPECT_TRUE(engine.host.fullScreen);
  EXPECT_TRUE(platform.isFullScreen());
}

// The message is the same as after a minimised full screen, but with host.fullScreen false there
// is nothing to return to and no command is posted.
TEST_F(WindowProc, RestoringAWindowDoesNothing) {
  windowProc(engine, Message{MessageKind::Restored});
  EXPECT_TRUE(engine.loop.queue.empty());
  EXPECT_FALSE(engine.host.fullScreen);
}

TEST(DisplayMode, AltReturnFromTheInputScriptTogglesAndTypesNothing) {
  GameFolder game;
  platform::HeadlessPlatform platform{platform::parseInputScript("+0 keydown Alt\n+0 key Return\n"),
                                      platform::TimeLimit(std::nullopt)};
  Engine engine{platform, game.path()};
  // The keys come from the platform's input script and not from the queue, so an empty queue does
  // not mean they are done. A fixed number of turns is pumped instead of calling drainQueue.
  for (int turn = 0; turn < 10; ++turn) loop::pumpOne(engine);
  EXPECT_TRUE(engine.host.fullScreen);
  EXPECT_TRUE(platform.isFullScreen());
  EXPECT_FALSE(engine.host.clickFlag);
  // A typed character leaves its code in clickX, so a value of '\r' here would mean that Return
  // had also been typed into the game.
  EXPECT_NE(engine.host.clickX, '\r');
}

TEST_F(WindowProc, MousecursorSetsThePointerAndOffGivesTheArrowBack) {
  // The pixel is stored as blue, green, red, alpha, and the platform gets red, green, blue, alpha:
  // 10, 20, 30, 255 in the file becomes 30, 20, 10, 255 below.
  game.writeBytes("hand.cur", iconFile(2, {DibImage{1, 1, 32, {}, {10, 20, 30, 255}, {0, 0, 0, 0}}}, {{0, 0}}));
  // The dispatcher is handed the command's name separately, so the buffer holds only the argument.
  engine.script.buffer = "\"hand.cur\"";
  script::dispatchCommand(engine, "mousecursor", script::Phase::Game);
  EXPECT_TRUE(engine.host.customCursor);
  EXPECT_EQ(platform.cursor().rgba, (std::vector<uint8_t>{30, 20, 10, 255}));
  engine.script.buffer = "off";
  // script.cursor is the reading position in the buffer, not the mouse pointer. The first command
  // moved it on, so it goes back to 0 for the new text.
  engine.script.cursor = 0;
  script::dispatchCommand(engine, "mousecursor", script::Phase::Game);
  EXPECT_FALSE(engine.host.customCursor);
  EXPECT_TRUE(platform.cursor().rgba.empty());
}

// The engine's flags may change only after the display has agreed. A refused entry therefore
// leaves the menu on and posts no pointer message.
TEST(DisplayMode, ARefusingDisplayKeepsTheWindowAsItWas) {
  GameFolder game;
  RefusingPlatform platform;
  Engine engine{platform, game.path()};
  host::enterFullScreen(engine);
  EXPECT_FALSE(engine.host.fullScreen);
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
  EXPECT_TRUE(engine.loop.queue.empty());
}

TEST(DisplayMode, ADisplayThatWillNotLeaveFullScreenStaysReportedAsFullScreen) {
  GameFolder game;
  RefusingPlatform platform;
  Engine engine{platform, game.path()};
  engine.host.fullScreen = true;  // as if entered before the display began refusing
  // The menu starts off so that the last check means something: leaving brings the bar back even
  // though the display refuses, while fullScreen stays true to match the display.
  engine.host.menuOffForFullScreen = true;
  host::leaveFullScreen(engine);
  EXPECT_TRUE(engine.host.fullScreen);
  EXPECT_FALSE(engine.host.menuOffForFullScreen);
}

}  // namespace
}  // namespace torvane::testing
