// The window through whole headless runs: input ending waits, the skip key, the close
// confirmation, full screen and the window commands with their errors.

#include "support/archive_game.h"
#include "support/cursor_fixtures.h"
#include "support/game_folder.h"
#include "support/menu_input.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// The exit status of a run that was stopped by its time limit.
constexpr int kTimeLimitStatus = 3;

// One script with one piece of input. define holds lines for the script's define block, body the
// game lines, and input the timed input script.
struct InputCase {
  const char* name;
  const char* define;
  const char* body;
  const char* input;
  int expectedStatus;  // 0: the wait ended and the script reached `end`; 3: the wait went on
};

void PrintTo(const InputCase& test, std::ostream* out) { *out << test.name; }

class InputEndsWait : public ::testing::TestWithParam<InputCase> {};

// Each script waits far longer than the time limit, so only input can bring it to `end`.
TEST_P(InputEndsWait, AsTheWaitAllows) {
  const InputCase& test = GetParam();
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  RunOptions options;
  options.input = test.input;
  options.extraArguments = {"--time-limit", "60000"};
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, test.expectedStatus) << result.standardError;
  // Only a script that got past its wait has set %1. For a run stopped by the time limit the
  // status alone is checked.
  if (test.expectedStatus == 0) {
    EXPECT_EQ(result.dump()["%1"], "1");
  }
}

// The same input is tried on `delay` and on `wait` because they differ: a left click or Control
// ends a delay but not a wait, while Return ends even a wait. With ctrlalt in the define block,
// Control needs Alt held as well. Each input time counts from the line before, so +10 after +100
// comes at 110.
INSTANTIATE_TEST_SUITE_P(
    Waits, InputEndsWait,
    ::testing::Values(
        InputCase{"click_ends_delay", "", "delay 100000\nmov %1,1", "+100 click 10 10\n", 0},
        InputCase{"click_does_not_end_wait", "", "wait 100000\nmov %1,1", "+100 click 10 10\n", kTimeLimitStatus},
        InputCase{"right_click_does_not_end_delay", "", "delay 100000\nmov %1,1", "+100 rclick 10 10\n",
                  kTimeLimitStatus},
        InputCase{"wheel_does_not_end_delay", "", "delay 100000\nmov %1,1", "+100 wheel up\n", kTimeLimitStatus},
        InputCase{"control_ends_delay", "", "delay 100000\nmov %1,1", "+100 keydown Control\n+10 move 1 1\n", 0},
        InputCase{"control_does_not_end_wait", "", "wait 100000\nmov %1,1", "+100 keydown Control\n+10 move 1 1\n",
                  kTimeLimitStatus},
        InputCase{"ctrlalt_control_alone_is_no_skip_key", "ctrlalt", "delay 100000\nmov %1,1",
                  "+100 keydown Control\n+10 move 1 1\n", kTimeLimitStatus},
        InputCase{"ctrlalt_control_with_alt_ends_delay", "ctrlalt", "delay 100000\nmov %1,1",
                  "+100 keydown Control\n+10 keydown Alt\n+10 move 1 1\n", 0},
        InputCase{"return_ends_wait_when_released", "", "wait 100000\nmov %1,1", "+100 key Return\n+10 move 1 1\n",
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first close is answered no, so the script carries on and sets %2. The second comes 2000
// later, during the wait of 100000, and is answered yes: the run ends with status 0 and %3 is not
// set.
TEST(CloseBox, NoGoesOnAndYesEndsTheRun) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %1,1\nwait 1000\nmov %2,1\nwait 100000\nmov %3,1"));
  RunOptions options;
  options.input = "+100 close\n+0 answer no\n+2000 close\n+0 answer yes\n";
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n%2=1\n");
  // The headless run writes each question and its answer to standard error, which shows that both
  // answers came from the confirmation and not from a direct exit.
  EXPECT_NE(result.standardError.find("終了確認: 終了しますか？ -> no"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("終了確認: 終了しますか？ -> yes"), std::string::npos);
}

// The release of Return also ends each wait, as any press and release of Return does.
TEST(FullScreen, AltReturnSwitchesAndIsfullReportsIt) {
  GameFolder game;
  // Each long wait is ended by Return, and the `wait 50` after it takes in the release of Alt,
  // which follows 10 later. The next press of Alt comes 100 after that, by which time the script
  // is in its second long wait.
  game.writeScript("0.txt",
                   gameScript("isfull %1\nwait 100000\nwait 50\nisfull %2\nwait 100000\nwait 50\nisfull %3\nmov %4,1"));
  RunOptions options;
  options.input =
      "+100 keydown Alt\n+10 key Return\n+10 keyup Alt\n"
      "+100 keydown Alt\n+10 key Return\n+10 keyup Alt\n";
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  // Variables that are 0 are left out of this list, so the missing %1 and %3 mean that isfull gave
  // 0 before the first switch and after the second.
  EXPECT_EQ(result.variables, "%2=1\n%4=1\n");
}

// The Full command must take hold before the first isfull and the Window command before the
// second. %2 is then 0 and missing from the list, and %3 shows that the script ran to its end.
TEST(FullScreen, MenuCommandsSwitchTheDisplay) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 100\nisfull %1\nwait 1000\nisfull %2\nmov %3,1"));
  RunOptions options;
  options.input = menuAfter(50, loop::menu_id::Full) + menuAfter(500, loop::menu_id::Window);
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n%3=1\n");
}

// isfull goes on giving 1 while the window is minimised: it tells which display the game is set
// to, not what is on the screen at that moment.
TEST(FullScreen, CommandLineStartsInFullScreenAndMinimisingKeepsIt) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("isfull %1\nminimizewindow\nisfull %2"));
  RunOptions options;
  options.extraArguments = {"--fullscreen"};
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n%2=1\n");
}

TEST(WindowSize, GivesTheScreenSizeOfTheModeLine) {
  struct Case {
    const char* firstLine;
    const char* expected;
  };
  for (Case test : {Case{"", "%1=640\n%2=480\n"}, Case{";mode800\n", "%1=800\n%2=600\n"},
                    Case{";mode320\n", "%1=320\n%2=240\n"}}) {
    GameFolder game;
    // The mode line has to be the very first line of the script, so it is put in front of
    // everything gameScript produces.
    game.writeScript("0.txt", test.firstLine + gameScript("getwindowsize %1,%2"));
    RunResult result = runHeadless(game);
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, test.expected) << test.firstLine;
  }
}

// A result is stored through the variable's own limits. In a window isfull gives 0, which the
// range 5 to 9 raises to 5; 640 lies within 0 to 700 and is kept, and %2 has no limit.
TEST(WindowSize, LimitsApplyToTheResults) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("getwindowsize %1,%2\nisfull %3", "intlimit 1,0,700\nintlimit 3,5,9"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=640\n%2=480\n%3=5\n");
}

// The report is looked for anywhere in standard error, so the text around it may change without
// breaking a case.
struct ErrorCase {
  const char* name;
  const char* body;
  const char* expectedReport;
};

void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

class WindowCommandError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WindowCommandError, Reports) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(GetParam().body));
  RunResult result = runHeadless(game);
  // Status 1 is a run ended by an error in the script, as opposed to 3 for the time limit.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find(GetParam().expectedReport), std::string::npos) << result.standardError;
}

// These commands write their results into the arguments, so both a plain number and a string
// variable are refused. getwindowsize is tried with each argument wrong in turn, since one good
// argument must not hide the other.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WindowCommandError,
    ::testing::Values(ErrorCase{"isfull_string", "isfull $1", "構文エラー: isfullの引数は数字変数です。"},
                      ErrorCase{"isfull_number", "isfull 1", "構文エラー: isfullの引数は数字変数です。"},
                      ErrorCase{"getwindowsize_second", "getwindowsize %1,2",
                                "構文エラー: getwindowsizeの引数は数字変数です。"},
                      ErrorCase{"getwindowsize_first", "getwindowsize $1,%2",
                                "構文エラー: getwindowsizeの引数は数字変数です。"},
                      // The switches belong to the *define block.
                      ErrorCase{"ctrlalt_in_game", "ctrlalt", "構文エラー: 不正な命令\"ctrlalt\"です。"},
                      ErrorCase{"usewheel_in_game", "usewheel", "構文エラー: 不正な命令\"usewheel\"です。"}),
    [](const auto& info) { return std::string(info.param.name); });

// A single mousecursor script with the exit status it should give and the text to look for.
struct CursorCase {
  const char* name;
  const char* body;
  int expectedStatus;
  const char* expectedReport;  // on stderr
};

void PrintTo(const CursorCase& test, std::ostream* out) { *out << test.name; }

class MouseCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(MouseCursor, LoadsOrReports) {
  const CursorCase& test = GetParam();
  GameFolder game;
  // The folder and the file are written in mixed case on purpose, while the scripts below ask for
  // cursor\\hand.cur in lower case.
  game.writeBytes("Cursor/Hand.CUR",
                  iconFile(2, {DibImage{1, 1, 32, {}, {0, 0, 255, 255}, {0, 0, 0, 0}}}, {{0, 0}}));
  // The length is given because the data begins with a zero byte; without it std::string would
  // stop there and the file would be empty.
  game.writeBytes("broken.cur", std::string("\0\0\2\0\1\0", 6));  // one image, no directory
  game.writeScript("0.txt", gameScript(test.body));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, test.expectedStatus) << result.standardError;
  EXPECT_NE(result.standardError.find(test.expectedReport), std::string::npos) << result.standardError;
}

// A file that cannot be found, or a folder in its place, ends the run with status 1, but a file
// that is found and cannot be read only warns, and the script goes on with status 0. Only the
// exact word off is accepted: both offf and oFF are refused.
INSTANTIATE_TEST_SUITE_P(
    Commands, MouseCursor,
    ::testing::Values(
        // Games name their files as Windows spells them: any case, backslashes.
        CursorCase{"file_in_any_case", "mousecursor \"cursor\\hand.cur\"\nmousecursor off", 0, ""},
        CursorCase{"file_from_variable", "mov $1,\"cursor\\hand.cur\"\nmousecursor $1", 0, ""},
        CursorCase{"missing_file", "mousecursor \"none.cur\"", 1, "エラー: カーソルファイルが見つかりません。"},
        CursorCase{"folder_is_no_file", "mousecursor \"cursor\"", 1, "エラー: カーソルファイルが見つかりません。"},
        CursorCase{"word_beginning_with_o", "mousecursor offf", 1,
                   "エラー: mousecursorのパラメータは、offかファイル名です。"},
        CursorCase{"off_is_lower_case_only", "mousecursor oFF", 1,
                   "エラー: mousecursorのパラメータは、offかファイル名です。"},
        CursorCase{"damaged_file_warns_and_goes_on", "mousecursor \"broken.cur\"\nmov %1,1", 0,
                   "torvane: broken.cur: not used as the pointer: the file ends inside its directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 2 is a command line that was refused. 0 and 17 lie just outside the range of 1 to 16, and
// 2.5 must be refused as a whole, not cut down to 2.
TEST(WindowScaleOption, RefusesWhatIsNotAFactor) {
  for (const char* value : {"0", "17", "2.5", "-1", "two", ""}) {
    RunResult result = runTorvane({"--headless", "--window-scale", value, "."});
    EXPECT_EQ(result.status, 2) << value;
    EXPECT_NE(result.standardError.find("--window-scale takes a whole number from 1 to 16"), std::string::npos)
        << result.standardError;
  }
  RunResult help = runTorvane({"--help"});
  EXPECT_NE(help.standardOutput.find("[--window-scale N]"), std::string::npos);
}

// Shows that a factor within the range is taken and the game runs as usual; the size of the window
// itself is not checked here.
TEST(WindowScaleOption, AcceptsAFactor) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %1,1"));
  RunOptions options;
  options.extraArguments = {"--window-scale", "3"};
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

// The good pointer is loaded first so that there is something to lose. After the text file is
// refused, the width of 1 and the customCursor flag must still be those of hand.cur.
TEST(MouseCursorFromArchive, AFileThatIsNoPointerKeepsTheCurrentOne) {
  ArchiveGame archived;
  archived.game.writeBytes("hand.cur",
                           iconFile(2, {DibImage{1, 1, 32, {}, {0, 0, 255, 255}, {0, 0, 0, 0}}}, {{0, 0}}));
  archived.game.writeBytes("notes.cur", "this is text");
  archived.command("mousecursor", "\"hand.cur\"");
  archived.command("mousecursor", "\"notes.cur\"");
  EXPECT_EQ(archived.platform.cursor().width, 1);
  EXPECT_TRUE(archived.engine.host.customCursor);
}

// A pointer packed in an archive is written to the temporary folder, loaded from there and deleted
// again. The pointer must go on working without its file.
TEST(MouseCursorFromArchive, IsExtractedUsedAndRemoved) {
  ArchiveGame archived;
  std::string cursor = iconFile(2, {DibImage{1, 1, 32, {}, {0, 0, 255, 255}, {0, 0, 0, 0}}}, {{0, 0}});
  archived.writeArchive("arc.tva", {storedEntry("cursor\\packed.cur", cursor)});
  // The archive has to be opened by this command first; until then the packed name cannot be
  // found.
  archived.command("tva");
  archived.command("mousecursor", "\"cursor\\packed.cur\"");
  EXPECT_EQ(archived.platform.cursor().width, 1);
  EXPECT_TRUE(archived.engine.host.customCursor);
  // The copy goes by the last part of its name only, so the path checked is packed.cur without the
  // cursor folder.
  EXPECT_FALSE(std::filesystem::exists(archived.engine.host.tempFolder / "packed.cur"));
}

}  // namespace
}  // namespace torvane::testing
