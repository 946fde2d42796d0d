// The command line and the headless contract that every other test relies on.

#include "host/options.h"
#include "host/process.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace torvane::testing {
namespace {

// The tests enter at three levels: the program with raw arguments, a whole headless game with
// scripted input, and the option and input parsers or the platform called directly. Game scripts
// set a variable after each wait they probe, so the dumped variables show how far the script got;
// one never set leaves no line. The exit status tells why the run ended: 0 for a normal end, 2 for
// bad usage, 3 for the time limit and 5 for a second copy.
TEST(CommandLine, BadUsageEndsWithStatusTwo) {
  GameFolder game;
  // In order: an unknown option, an option without its value, a value that is no number, two game
  // folders, and a folder that does not exist.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--bogus"}, {"--time-limit"}, {"--time-limit", "soon"}, {"a", "b"},
        {"--headless", (game.path() / "missing").string()}}) {
    RunResult result = runTorvane(arguments);
    EXPECT_EQ(result.status, 2) << arguments[0];
    EXPECT_FALSE(result.standardError.empty());
  }
}

TEST(CommandLine, VersionAndHelpAnswerAndStop) {
  // Searching backwards from position 0 can match only at the very start of the output.
  EXPECT_EQ(runTorvane({"--version"}).standardOutput.rfind("torvane ", 0), 0u);
  RunResult help = runTorvane({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.standardOutput.find("--dump-vars"), std::string::npos);
}

TEST(CommandLine, GameFolderDefaultsToTheCurrentFolder) {
  // Parsing directly keeps the result independent of the folder the tests run in.
  host::Options options = host::parseOptions({"--headless"});
  EXPECT_EQ(options.gameFolder, ".");
  EXPECT_TRUE(options.headless);
}

TEST(Headless, TimeIsVirtualAndTheTimeLimitEndsTheRun) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1\nwait 100000\nmov %1,1"));
  // The limit falls inside the 100000 ms wait, so the second mov is not reached. The unlimited run
  // crosses the same wait in virtual time.
  RunResult limited = runHeadless(game, {.extraArguments = {"--time-limit", "6000"}});
  EXPECT_EQ(limited.status, 3);
  EXPECT_EQ(limited.variables, "%0=1\n");
  RunResult unlimited = runHeadless(game);
  EXPECT_EQ(unlimited.status, 0);
  EXPECT_EQ(unlimited.variables, "%0=1\n%1=1\n");
}

TEST(Headless, CloseAsksAndNoKeepsTheGameRunning) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 1000\nmov %0,1\nwait 1000\nmov %1,1"));
  // A delay counts from the previous event. The second close therefore comes after the first wait
  // has ended but before the second has: %0 proves that "no" let the game go on, and the absent %1
  // that "yes" ended it.
  RunResult declined = runHeadless(game, {.input = "+100 close\n+0 answer no\n+1500 close\n+0 answer yes\n"});
  EXPECT_EQ(declined.status, 0);
  EXPECT_EQ(declined.variables, "%0=1\n");
  EXPECT_NE(declined.standardError.find("[message box] 終了確認: 終了しますか？ -> no"), std::string::npos);
}

TEST(Headless, UnansweredCloseTakesTheDefaultYes) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 1000\nmov %0,1"));
  RunResult result = runHeadless(game, {.input = "+10 close\n"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.variables, "");
}

TEST(Headless, ClickEndsADelayButNotAWait) {
  GameFolder game;
  // What ran before the time limit shows which wait the click ended.
  game.writeScript("0.txt", gameScript("delay 5000\nmov %0,1\nwait 5000\nmov %1,1"));
  // Both waits are longer than the 3000 ms limit. %0 can be set only if a click cut the delay
  // short, and status 3 without %1 shows that the wait was still running.
  RunResult result = runHeadless(game, {.input = "+100 click 10 10\n+100 click 10 10\n",
                                        .extraArguments = {"--time-limit", "3000"}});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.variables, "%0=1\n");
}

TEST(Headless, ReturnPressedAndReleasedEndsAWait) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 5000\nmov %0,1"));
  // Status 0 is the proof: had the key not ended the 5000 ms wait, the 3000 ms limit would have
  // given status 3.
  RunResult result = runHeadless(game, {.input = "+100 key Return\n", .extraArguments = {"--time-limit", "3000"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.variables, "%0=1\n");
}

TEST(Headless, MalformedInputIsBadUsage) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  RunResult result = runHeadless(game, {.input = "+10 click 5\n"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.standardError.find("line 1"), std::string::npos);
}

TEST(Headless, ScreenshotIsAPngOfTheScreenSize) {
  GameFolder game;
  game.writeScript("0.txt", ";mode400\n" + gameScript(""));
  std::filesystem::path shot = game.path() / "shot.png";
  RunResult result = runHeadless(game, {.screenshot = shot});
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::string png = game.readBytes("shot.png");
  // The size fields below reach up to byte 23, so a shorter file must stop the test here.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  // PNG numbers have the high byte first. The width follows the 8-byte signature and the first
  // chunk's length and type, at 16, and the height is at 20. The casts prevent sign extension: 400
  // is 0x0190, and 0x90 in a signed char would be negative.
  auto bigEndian = [&](size_t at) {
    return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
           (unsigned char)png[at + 3];
  };
  EXPECT_EQ(bigEndian(16), 400);
  EXPECT_EQ(bigEndian(20), 300);
}

TEST(Headless, ASecondCopyOfTheSameGameIsRefused) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1"));
  // The test itself holds the lock during the second run and must not let go before the checks.
  // The empty dump shows that the refused copy ran none of the script.
  auto held = host::InstanceLock::acquire(game.path());
  ASSERT_TRUE(held);
  RunResult second = runHeadless(game);
  EXPECT_EQ(second.status, 5);
  EXPECT_NE(second.standardError.find("起動エラー: 同時に二つ実行しないでください"), std::string::npos);
  EXPECT_NE(second.standardError.find("could not start: another copy of the game is running"), std::string::npos);
  EXPECT_EQ(second.variables, "");
  held->release();
  EXPECT_EQ(runHeadless(game).variables, "%0=1\n");
}

TEST(Headless, TheTemporaryFolderIsRemovedAtTheEnd) {
  GameFolder game, temp;
  game.writeScript("0.txt", gameScript(""));
  // The variable must be set before the run starts and is removed right after it, so later tests
  // keep their usual temporary folder.
  setenv("TMPDIR", temp.path().c_str(), 1);
  RunResult result = runHeadless(game);
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 0);
  // Only the folder of the lock files stays (when there is no $XDG_RUNTIME_DIR).
  const std::string lockFolder = "torvane-" + std::to_string(getuid());
  for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
    EXPECT_EQ(entry.path().filename(), lockFolder) << entry.path();
}

TEST(InputScript, ParsesEveryAction) {
  auto events = platform::parseInputScript(
      "# comment\n+10 click 1 2\nwait rclick 3 4\n+0 move 5 6\nwait wheel up\n+5 key Return # note\n"
      "+5 keydown Control\n+5 keyup Control\n+0 key F12\n+0 key a\n+1 char あ\n+2 menu 40006\nwait answer no\n"
      "wait type 山田 太郎\n+0 close\n\n");
  // The comment line and the blank line make no event, and the trailing note is dropped.
  ASSERT_EQ(events.size(), 14u);
  using Action = platform::InputEvent::Action;
  EXPECT_EQ(events[0].action, Action::Click);
  EXPECT_EQ(events[0].delay, 10u);
  EXPECT_EQ(events[1].timing, platform::InputEvent::Timing::Wait);
  // Key codes and wheel steps follow Windows: 120 is one notch, 0x0D is Return and 0x7B is F12.
  EXPECT_EQ(events[3].wheelDelta, 120);
  EXPECT_EQ(events[4].virtualKey, 0x0D);
  EXPECT_EQ(events[7].virtualKey, 0x7B);
  // A letter key carries two values: the key code is the capital letter, the character is the one
  // written in the script.
  EXPECT_EQ(events[8].virtualKey, 'A');
  EXPECT_EQ(events[8].character, 'a');
  // The script is UTF-8, but the character arrives as its two-byte Shift-JIS code.
  EXPECT_EQ(events[9].character, 0x82A0u);
  EXPECT_EQ(events[10].commandId, 40006);
  EXPECT_EQ(events[11].answer, platform::MessageBoxAnswer::No);
  EXPECT_EQ(events[12].text, "山田 太郎");
  EXPECT_EQ(events[13].action, Action::Close);
}

TEST(InputScript, AByteOrderMarkAndAJapaneseCharacterAreTakenIn) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 1000\nmov %0,1"));
  RunResult result = runHeadless(game, {.input = "\xEF\xBB\xBF+10 char あ\n+10 key Return\n"});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%0=1\n");
}

TEST(InputScript, NamesTheLineOfAMistake) {
  for (const char* text : {"click 1 2", "+x click 1 2", "+1 click 1", "+1 wheel left", "+1 key Hyper",
                           "+1 answer maybe", "+1 jump", "+1 close now", "+1 char ab"}) {
    try {
      platform::parseInputScript(std::string("+1 close\n") + text + "\n");
      ADD_FAILURE() << text;
    } catch (const platform::InputScriptError& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

TEST(InputScript, AClickWherePointerIsBringsNoMove) {
  // Both events are due at once. The click would normally bring a move of its own, making four
  // messages, but the pointer is already at 5, 6.
  platform::HeadlessPlatform headless(platform::parseInputScript("+0 move 5 6\n+0 click 5 6\n"), platform::TimeLimit());
  platform::MessageQueue queue;
  headless.pollMessages(queue, false);
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0].kind, platform::MessageKind::MouseMove);
  EXPECT_EQ(queue[1].kind, platform::MessageKind::LeftButtonDown);
  EXPECT_EQ(queue[2].kind, platform::MessageKind::LeftButtonUp);
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

// The second argument of pollMessages says whether the script is waiting for the player. A wait
// line is handed out only when it is true and the queue has been emptied, and one poll hands out
// one line even when the next is ready.
TEST(InputScript, AWaitLineGoesToAWaitThatTookInWhatCameBefore) {
  platform::HeadlessPlatform headless(platform::parseInputScript("wait click 1 1\nwait click 2 2\n"), platform::TimeLimit());
  platform::MessageQueue queue;
  headless.pollMessages(queue, false);
  EXPECT_TRUE(queue.empty());  // nobody waits for the player yet
  headless.pollMessages(queue, true);
  ASSERT_EQ(queue.size(), 3u);  // the pointer moves there, then presses and releases
  headless.pollMessages(queue, true);
  EXPECT_EQ(queue.size(), 3u);  // the first click is not taken in yet: the second line waits
  // Clearing the queue plays the part of the wait taking in the first click.
  queue.clear();
  headless.pollMessages(queue, true);
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.front().kind, platform::MessageKind::MouseMove);
  EXPECT_EQ(queue.front().x, 2);
  queue.clear();
  EXPECT_THROW(headless.pollMessages(queue, true), base::ProgramExit);  // input ran out in a wait
}

}  // namespace
}  // namespace torvane::testing
