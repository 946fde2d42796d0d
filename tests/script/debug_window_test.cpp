// The debug window: the trace of each command with its script line, the reads of variables,
// step execution, chkdbg and the ways the window is opened.

#include "base/cp932.h"
#include "platform/headless/input_script.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace torvane::testing {
namespace {

// Ticks the step check box and keeps what the log showed at every step box.
class SteppingPlatform : public platform::HeadlessPlatform {
 public:
  // The input is a script in text form, with lines such as "wait char d"; an empty one leaves the
  // run without any typed keys or clicks.
  explicit SteppingPlatform(const std::string& input = "")
      : HeadlessPlatform(platform::parseInputScript(input), platform::TimeLimit()) {
    // Ticked before the engine starts, so stepping begins with the command that opens the window.
    setDebugStepChecked(true);
  }
  platform::MessageBoxAnswer messageBox(std::string_view text, std::string_view title, platform::MessageBoxButtons buttons,
                                        platform::MessageBoxIcon icon) override {
    // The log is copied while the box is still up, because by the next box it shows a later
    // command. Title and text are both compared so that other boxes are not counted as steps.
    if (title == "ステップ実行" && text == "ステップ実行中") logsAtSteps.push_back(debugLog());
    return HeadlessPlatform::messageBox(text, title, buttons, icon);
  }
  std::vector<std::string> logsAtSteps;
};

struct SteppedRun {
  GameFolder game;
  InProcessRun run;
  SteppingPlatform* platform = nullptr;
};

// The define block comes before the body here, as in ScriptCase but the reverse of gameScript.
std::unique_ptr<SteppedRun> runStepping(const std::string& define, const std::string& body, const std::string& input = "") {
  auto stepped = std::make_unique<SteppedRun>();
  stepped->game.writeScript("0.txt", gameScript(body, define));
  auto platform = std::make_unique<SteppingPlatform>(input);
  // The plain pointer is taken before the move, which leaves the local unique_ptr empty.
  stepped->platform = platform.get();
  stepped->run = runInProcess(stepped->game, std::move(platform));
  return stepped;
}

TEST(DebugWindow, TraceShowsTheCommandItsLineAndEachVariableRead) {
  auto stepped = runStepping("createdebugwindow", "mov %1,5\nmov %0,%1\nmov $2,\"あ\"\nmov $3,$2");
  ASSERT_EQ(stepped->run.status, base::ExitStatus::Normal);
  const auto& logs = stepped->platform->logsAtSteps;
  // A box after every command from the one that opened the window: `game` and four movs.
  ASSERT_EQ(logs.size(), 6u);
  EXPECT_EQ(logs[1], "0.txt line:3 命令:game\r\n> game\n");
  EXPECT_EQ(logs[2], "0.txt line:5 命令:mov\r\n> mov %1,5\n");
  // Only reads are logged: %1 appears with its value, while %0, which is written, does not.
  EXPECT_EQ(logs[3], "0.txt line:6 命令:mov\r\n> mov %0,%1\n\r\n数字変数%1へアクセス：値5");
  EXPECT_EQ(logs[5], "0.txt line:8 命令:mov\r\n> mov $3,$2\n\r\n文字列変数$2へアクセス：値\"あ\"");
  EXPECT_EQ(stepped->run.engine->variables.getNum(0), 5);
}

TEST(DebugWindow, ArrayAndAliasReadsAreLogged) {
  auto stepped = runStepping("createdebugwindow\nnumalias ten,10\ndim ?4[2]", "mov ?4[1],7\nmov %1,?4[1]+ten");
  const auto& logs = stepped->platform->logsAtSteps;
  ASSERT_GE(logs.size(), 2u);
  EXPECT_EQ(logs[logs.size() - 1], "0.txt line:8 命令:mov\r\n> mov %1,?4[1]+ten\n\r\n配列変数?4へアクセス：値7"
                                   "\r\nエイリアスtenへアクセス：値10");
}

// The statement ran before the window opened; run again, its reads are logged all the same.
TEST(DebugWindow, AStatementRunBeforeTheWindowOpenedLogsItsReadsAfterwards) {
  // The first pass raises %1 to 1 and stops at the text, where d opens the window. The second pass
  // then reads %1 as 1 with logging on, and the third copies 2 into %0 before %1 reaches 3 and
  // ends the loop.
  auto stepped = runStepping("", "*l\nmov %0,%1\ninc %1\nif %1=1 goto *text\nif %1<3 goto *l\ngoto *done\n*text\nあ@\n"
                                 "goto *l\n*done",
                             "wait char d\nwait click 1 1\n");
  ASSERT_EQ(stepped->run.status, base::ExitStatus::Normal);
  const auto& logs = stepped->platform->logsAtSteps;
  EXPECT_NE(std::find(logs.begin(), logs.end(), "0.txt line:5 命令:mov\r\n> mov %0,%1\n\r\n数字変数%1へアクセス：値1"),
            logs.end());
  EXPECT_EQ(stepped->run.engine->variables.getNum(0), 2);
}

TEST(DebugWindow, WithoutTheWindowNothingStepsOrLogs) {
  // The step box is ticked here too, so this shows that the tick alone has no effect.
  auto stepped = runStepping("", "mov %1,5\nmov %0,%1");
  EXPECT_TRUE(stepped->platform->logsAtSteps.empty());
  EXPECT_TRUE(stepped->platform->debugLog().empty());
}

TEST(DebugWindow, TypingDOpensItForPlainTextScripts) {
  auto stepped = runStepping("", "あ@\nmov %1,5", "wait char d\nwait click 1 1\n");
  ASSERT_EQ(stepped->run.status, base::ExitStatus::Normal);
  EXPECT_TRUE(stepped->run.engine->debugWindow.open);
  ASSERT_FALSE(stepped->platform->logsAtSteps.empty());
  EXPECT_EQ(stepped->platform->logsAtSteps.back(), "0.txt line:5 命令:mov\r\n> mov %1,5\n");
}

class DebugCommands : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(DebugCommands, EndAsExpected) { expectOutcome(GetParam()); }

// The first case sets %200 to 9 beforehand, so the empty dump proves that chkdbg wrote a zero.
INSTANTIATE_TEST_SUITE_P(
    Script, DebugCommands,
    ::testing::Values(ScriptCase{"chkdbg_without_the_marker_gives_zero", "mov %200,9\nchkdbg %200", "", ""},
                      ScriptCase{"chkdbg_wants_a_numeric_variable", "chkdbg $1", "",
                                 "構文エラー: chkdbgの第一引数は数字変数です。"},
                      ScriptCase{"chkdbg_is_a_definition_command", "", "chkdbg %1", "構文エラー: 不正な命令\"chkdbg\"です。"}),
    CaseName());

TEST(DebugCommands, ChkdbgFindsTheMarkerFile) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "chkdbg %200"));
  // The file is empty: its presence alone turns the result into 1.
  game.writeBytes("80467352", "");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%200=1\n");
}

}  // namespace
}  // namespace torvane::testing
