// A first headless run saves, a second run in the same folder loads or reads what the first
// kept: slots, their screenshots and trailers, global variables, read flags, name logs, the
// save folder, and the folder a read-only game's files go to.

#include "base/cp932.h"
#include "save/save_files.h"
#include "save/save_game.h"
#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

RunResult runScript(GameFolder& game, const std::string& body, const std::string& define = "",
                    const RunOptions& options = {}) {
  game.writeScript("0.txt", gameScript(body, define));
  return runHeadless(game, options);
}

// The window covers only the top of the screen, so the scene shows below it.
#define SMALL_WINDOW "setwindow 0,0,20,2,26,26,0,2,0,0,0,#ffffff,0,0,599,79\n"

// The first run sets the page up and saves after the page began; the second loads at once,
// so nothing of the setup runs again: whatever it shows came from the files.
constexpr const char* kSaveThenLoad =
    "inc %200\n"
    "savefileexist %10,1\n"
    "if %10==1 loadgame 1\n"
    SMALL_WINDOW
    "mov %0,5 : mov $0,\"hello\" : mov ?0[2],9 : mov %5,%200\n"
    "bg #ff0000,1\n"
    "ページの始め\n"
    "mov %1,%0\n"
    "mov %0,6\n"
    "savegame 1\n";

TEST(TwoRuns, ALoadedGameGoesOnAtThePageStartWithItsVariablesAndScene) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kSaveThenLoad, "globalon\ndim ?0[3]"));
  ScreenshotRun first = runForScreenshot(game);
  ASSERT_EQ(first.result.status, 0) << first.result.standardError;
  EXPECT_EQ(first.result.variables, "%0=6\n%1=5\n%5=1\n%200=1\n$0=hello\n?0[2]=9\n");
  ScreenshotRun second = runForScreenshot(game);
  ASSERT_EQ(second.result.status, 0) << second.result.standardError;
  // %5 kept the first run's count; %0 was 5 at the page start, not the 6 set after it.
  EXPECT_EQ(second.result.variables, "%0=6\n%1=5\n%5=1\n%200=2\n$0=hello\n?0[2]=9\n");
  ASSERT_EQ(second.image.width, 640);
  EXPECT_EQ(second.image.at(320, 300), (Rgb{255, 0, 0}));
  EXPECT_NE(second.result.text.find("ページの始め"), std::string::npos);
}

TEST(TwoRuns, TheLoadSubroutineRunsAfterALoadAndReturnsToThePage) {
  GameFolder game;
  const std::string body =
      "savefileexist %10,1\n"
      "if %10==1 loadgame 1\n"
      "ページ\n"
      "mov %2,%1\n"
      "savegame 1\n"
      "end\n"
      "*onload\n"
      "mov %1,7\n"
      "return\n";
  game.writeScript("0.txt", gameScript(body, "loadgosub *onload"));
  RunResult first = runHeadless(game);
  ASSERT_EQ(first.status, 0) << first.standardError;
  EXPECT_EQ(first.variables, "");
  RunResult second = runHeadless(game);
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(second.variables, "%1=7\n%2=7\n");
}

TEST(TwoRuns, RightClicksStayIgnoredInAGameSavedUnderRmodeZero) {
  GameFolder game;
  const std::string body =
      "savefileexist %10,1\n"
      "if %10==1 loadgame 1\n"
      "rmode 0\n"
      "ページ@\n"
      "savegame 1\n"
      "rmode 1\n"
      "end\n";
  game.writeScript("0.txt", gameScript(body));
  RunResult first = runHeadless(game, {.input = "wait click 1 1\n"});
  ASSERT_EQ(first.status, 0) << first.standardError;
  // A right click opening the window erase would take the click, leaving the page's wait
  // without input.
  RunResult second = runHeadless(game, {.input = "wait rclick 1 1\nwait click 1 1\n"});
  EXPECT_EQ(second.status, 0) << second.standardError;
}

// %1 as a slot saved it, read back into a fresh engine over the same script.
int32_t savedLocal(const GameFolder& game, int slot) {
  InProcessRun run = prepareInProcess(game);
  EXPECT_FALSE(run.error);
  EXPECT_TRUE(save::loadGame(*run.engine, slot));
  return run.engine->variables.getNum(1);
}

TEST(TwoRuns, TheTextSubroutineStopsSavePointsUntilSaveon) {
  GameFolder game;
  // The routine clears the page; its empty page is no save point until it says saveon.
  const std::string body =
      "mov %1,1\n"
      "最初のページ@\n"
      "end\n"
      "*routine\n"
      "mov %1,2\n"
      "textclear\n"
      "savegame 1\n"
      "saveon\n"
      "mov %1,3\n"
      "savegame 2\n"
      "end\n";
  game.writeScript("0.txt", gameScript(body, "textgosub *routine"));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(savedLocal(game, 1), 1);
  // After saveon every statement of the still empty page is a save point again.
  EXPECT_EQ(savedLocal(game, 2), 3);
}

TEST(TwoRuns, ACopiedScreenComesBackFromItsPicture) {
  GameFolder game;
  const std::string body =
      "savefileexist %10,1\n"
      "if %10==1 loadgame 1\n"
      SMALL_WINDOW
      "bg #00ff00,1\n"
      "bgcpy\n"
      "bg #0000ff,1\n"
      "bgcpy\n"
      "ページ\n"
      "savegame 1\n";
  game.writeScript("0.txt", gameScript(body));
  ScreenshotRun first = runForScreenshot(game);
  ASSERT_EQ(first.result.status, 0) << first.result.standardError;
  ASSERT_TRUE(fs::exists(game.path() / "save1.ss"));
  ScreenshotRun second = runForScreenshot(game);
  ASSERT_EQ(second.result.status, 0) << second.result.standardError;
  EXPECT_EQ(second.image.at(320, 300), (Rgb{0, 0, 255}));
}

TEST(TwoRuns, SavingAnotherBackgroundRemovesTheOldPicture) {
  GameFolder game;
  game.writeBytes("save1.ss", "old picture");
  RunResult result = runScript(game, "bg black,1\nページ\nsavegame 1");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(fs::exists(game.path() / "save1.dat"));
  EXPECT_FALSE(fs::exists(game.path() / "save1.ss"));
}

TEST(TwoRuns, GetsavestrReadsTheTextOfSavegame2) {
  GameFolder game;
  RunResult result = runScript(game,
                               "ページ\n"
                               "savegame2 1,\"しおりの名前\"\n"
                               "savegame 2\n"
                               "savegame2 3,\"\"\n"
                               "mov $2,\"unchanged\"\n"
                               "getsavestr $1,1 : getret %1\n"
                               "getsavestr $2,2 : getret %2\n"
                               "getsavestr $3,3 : getret %3\n"
                               "getsavestr $4,4 : getret %4\n");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%2=1\n%4=1\n$1=しおりの名前\n");
  const std::string file = game.readBytes("save1.dat");
  EXPECT_EQ(file.substr(file.size() - 2), "\"*");
  EXPECT_EQ(file.substr(0, file.size() - base::sjis("\"しおりの名前\"*").size()), game.readBytes("save2.dat"));
}

TEST(TwoRuns, SavetimeGivesTheFileTimeOrZero) {
  GameFolder game;
  game.writeBytes("save1.dat", "x");
  struct stat status {};
  ASSERT_EQ(stat((game.path() / "save1.dat").c_str(), &status), 0);
  std::tm local{};
  localtime_r(&status.st_mtime, &local);
  RunResult result = runScript(game,
                               "savetime 1,%1,%2,%3,%4\n"
                               "savetime2 1,%11,%12,%13,%14,%15\n"
                               "mov %21,7 : mov %22,7 : mov %31,7 : mov %32,7 : mov %33,7\n"
                               "savetime 2,%21,%22,%23,%24\n"
                               "savetime2 2,%31,%32,%33,%34,%35\n");
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::map<std::string, std::string> dump = result.dump();
  auto value = [&](const std::string& name) { return dump.count(name) ? dump[name] : "0"; };
  EXPECT_EQ(value("%1"), std::to_string(local.tm_mon + 1));
  EXPECT_EQ(value("%2"), std::to_string(local.tm_mday));
  EXPECT_EQ(value("%3"), std::to_string(local.tm_hour));
  EXPECT_EQ(value("%4"), std::to_string(local.tm_min));
  EXPECT_EQ(value("%11"), std::to_string(local.tm_year));
  EXPECT_EQ(value("%12"), std::to_string(local.tm_mon + 1));
  // Without a file only the month is set, to 0.
  EXPECT_EQ(value("%21"), "0");
  EXPECT_EQ(value("%22"), "7");
  EXPECT_EQ(value("%31"), "7");
  EXPECT_EQ(value("%32"), "0");
}

TEST(TwoRuns, GlobalVariablesLastWithGlobalonAndAreReadWithoutIt) {
  GameFolder game;
  RunResult first = runScript(game, "mov %200,5 : mov $201,\"kept\" : mov %0,1", "globalon");
  ASSERT_EQ(first.status, 0) << first.standardError;
  RunResult second = runScript(game, "add %200,1 : mov $202,\"lost\"");
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(second.variables, "%200=6\n$201=kept\n$202=lost\n");
  // The second run had no globalon: its changes are gone, the file of the first is read again.
  RunResult third = runScript(game, "");
  EXPECT_EQ(third.variables, "%200=5\n$201=kept\n");
}

TEST(TwoRuns, GlobalVariablesAreSavedWhenTheRunEndsByItsTimeLimit) {
  GameFolder game;
  RunOptions options;
  options.extraArguments = {"--time-limit", "3000"};
  RunResult first = runScript(game, "mov %300,42\n*loop\nwait 100\ngoto *loop", "globalon", options);
  EXPECT_EQ(first.status, 3) << first.standardError;
  RunResult second = runScript(game, "");
  EXPECT_EQ(second.variables, "%300=42\n");
}

TEST(TwoRuns, ReadFlagsLastBetweenRuns) {
  GameFolder game;
  const std::string script = gameScript("一行目\n二行目", "kidokuskip");
  game.writeScript("0.txt", script);
  RunResult first = runHeadless(game);
  ASSERT_EQ(first.status, 0) << first.standardError;
  const std::string flags = game.readBytes("kidoku.dat");
  const std::string buffer = loadInProcess(game).engine->script.buffer;
  ASSERT_EQ(flags.size(), buffer.size() / 8 + 1);
  const size_t text = buffer.find(base::sjis("二行目"));
  EXPECT_TRUE(static_cast<uint8_t>(flags[text / 8]) & (1u << (text % 8)));
  // A second run keeps the flags and adds to them: the label line of *define was read in both.
  RunResult second = runHeadless(game);
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(game.readBytes("kidoku.dat"), flags);
}

// Each run ends by writing the files kept between runs; one whose bytes did not change is left
// alone (its old time stays), one that changed is written anew.
TEST(TwoRuns, KeptFilesAreWrittenOnlyWhenTheirBytesChange) {
  GameFolder game;
  const std::string define = "globalon\nkidokuskip";
  RunResult first = runScript(game, "mov %200,%200\n一行目", define);
  ASSERT_EQ(first.status, 0) << first.standardError;
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* name : {"envdata", "gloval.sav", "kidoku.dat"}) fs::last_write_time(game.path() / name, old);

  RunResult unchanged = runScript(game, "mov %200,%200\n一行目", define);
  ASSERT_EQ(unchanged.status, 0) << unchanged.standardError;
  for (const char* name : {"envdata", "gloval.sav", "kidoku.dat"})
    EXPECT_EQ(fs::last_write_time(game.path() / name), old) << name;

  RunResult changed = runScript(game, "mov %200,7\n一行目", define);
  ASSERT_EQ(changed.status, 0) << changed.standardError;
  EXPECT_NE(fs::last_write_time(game.path() / "gloval.sav"), old);
  EXPECT_EQ(fs::last_write_time(game.path() / "envdata"), old);
  RunResult read = runScript(game, "", define);
  EXPECT_EQ(read.variables, "%200=7\n");
}

TEST(TwoRuns, NameLogsLastWhenTheirSwitchesAreOn) {
  GameFolder game;
  writeSolidBmp(game, "pic.bmp", 4, 4, 0xFFFFFF);
  RunResult first = runScript(game, "lsp 1,\"Pic.bmp\",0,0\ngoto *seen\n*seen", "filelog\nlabellog");
  ASSERT_EQ(first.status, 0) << first.standardError;
  const std::string fileLog = game.readBytes("Torvflog.dat");
  ASSERT_FALSE(fileLog.empty());
  EXPECT_TRUE(fileLog[0] >= '1' && fileLog[0] <= '9');
  EXPECT_EQ(fileLog.find("PIC.BMP"), std::string::npos);  // masked, not plain text
  RunResult second = runScript(game,
                               "if fchk \"PIC.bmp\" mov %1,1\n"
                               "if lchk *seen mov %2,1\n"
                               "if lchk *never mov %3,1\n",
                               "filelog\nlabellog\n*seen");
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(second.variables, "%1=1\n%2=1\n");
}

TEST(TwoRuns, SavedirHoldsSlotsGlobalsAndLogs) {
  GameFolder game;
  fs::create_directories(game.path() / "saves");
  RunResult first = runScript(game, "mov %200,3\nページ\nsavegame 1\n", "savedir \"saves\\\"\nglobalon\nlabellog");
  ASSERT_EQ(first.status, 0) << first.standardError;
  for (const char* name : {"save1.dat", "gloval.sav", "Torvllog.dat"})
    EXPECT_TRUE(fs::exists(game.path() / "saves" / name)) << name;
  EXPECT_FALSE(fs::exists(game.path() / "save1.dat"));
  EXPECT_TRUE(fs::exists(game.path() / "envdata"));
  // The folder is kept in envdata, so a script without savedir finds its globals there.
  RunResult second = runScript(game, "savefileexist %1,1");
  EXPECT_EQ(second.variables, "%1=1\n%200=3\n");
}

TEST(TwoRuns, AMissingSavedirFolderIsNotCreatedAndTheSaveFails) {
  GameFolder game;
  RunResult result = runScript(game, "ページ\nsavegame 1\ngetret %1", "savedir \"nowhere\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
  EXPECT_FALSE(fs::exists(game.path() / "nowhere"));
}

TEST(TwoRuns, EnvironmentKeepsTheAutoModeTimeOfZero) {
  GameFolder game;
  RunResult first = runScript(game, "", "automode_time 0");
  ASSERT_EQ(first.status, 0) << first.standardError;
  const std::string environment = game.readBytes("envdata");
  ASSERT_GE(environment.size(), 4u);
  EXPECT_EQ(environment.substr(environment.size() - 4), std::string("\x9f\x86\x01\x00", 4));  // 99999
  // Read back as 0, over the script's own value.
  RunResult second = runScript(game, "", "automode_time 700");
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(game.readBytes("envdata"), environment);
}

TEST(TwoRuns, ErrorsaveLeavesSlot999BeforeTheErrorEndsTheGame) {
  GameFolder game;
  const std::string body = "savefileexist %11,999\nif %11==1 loadgame 999\nmov %0,4\nページ\nnosuchcommand";
  RunResult result = runScript(game, body, "errorsave");
  EXPECT_EQ(result.status, 1);
  ASSERT_TRUE(fs::exists(game.path() / "save999.dat"));
  // Loaded, the locals are those of the page start: %11 was still 0 there.
  RunResult second = runScript(game, body, "errorsave");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.variables, "%0=4\n");
}

TEST(TwoRuns, ASaveAfterAssignmentsHoldsTheStateAtTheStartOfItsStatement) {
  GameFolder game;
  // Assignments at the start of a page are save points whose snapshot is taken only when a
  // save needs it: here the error routine's, in the middle of the second assignment.
  const std::string body = "mov %1,5\nmov %2,1/0\n";
  game.writeScript("0.txt", gameScript(body, "errorsave"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  ASSERT_TRUE(save::loadGame(*run.engine, 999));
  EXPECT_EQ(run.engine->variables.getNum(1), 5);
  const std::string& script = run.engine->script.buffer;
  EXPECT_EQ(script.substr(static_cast<size_t>(run.engine->script.cursor), 6), "mov %2");
}

TEST(TwoRuns, ArgumentsOfTheSlotCommandsAreChecked) {
  const ScriptCase cases[] = {
      {"getsavestr_without_dollar", "", "getsavestr %1,1", "構文エラー: getsavestrの第一引数は文字列変数です。"},
      {"savefileexist_without_percent", "", "savefileexist $1,1", "エラー: savefileexistの第一引数は数字変数です。"},
      {"savetime_third", "", "savetime 1,%1,$2,%3,%4", "構文エラー: savedateの第三引数は数字変数です。"},
      {"savetime2_sixth", "", "savetime2 1,%1,%2,%3,%4,5", "構文エラー: savedate2の第六引数は数字変数です。"},
  };
  for (const ScriptCase& test : cases) {
    SCOPED_TRACE(test.name);
    expectError(test);
  }
}

}  // namespace
}  // namespace torvane::testing
