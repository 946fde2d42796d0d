// A kill in the middle of saving leaves a whole file, and a game folder that cannot be written
// keeps its player's files in the data folder instead.

#include "base/cp932.h"
#include "save/save_game.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// A page-less loop: every turn is a save point, so each save holds the newest counter and a
// string of a megabyte.
constexpr const char* kSavingLoop =
    "mov $0,\"x\"\n"
    "for %1=1 to 20 : add $0,$0 : next\n"
    "*again\n"
    "inc %2\n"
    "savegame 1\n"
    "wait 100\n"
    "goto *again\n";

void expectWholeSave(const GameFolder& game) {
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  try {
    ASSERT_TRUE(save::loadGame(*run.engine, 1));
  } catch (const script::ScriptError& error) {
    FAIL() << base::sjisToUtf8(error.message);
  }
  EXPECT_EQ(run.engine->variables.getStr(0).size(), size_t{1} << 20);
  EXPECT_GT(run.engine->variables.getNum(2), 0);
}

TEST(FileSafety, AKillWhileSavingLeavesTheOldFileOrTheNewOneWhole) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(kSavingLoop));
  RunOptions options;
  options.extraArguments = {"--time-limit", "3000"};
  RunResult first = runHeadless(game, options);
  ASSERT_EQ(first.status, 3) << first.standardError;
  expectWholeSave(game);
  for (const char* after : {"0.9", "1.3", "1.7"}) {
    SCOPED_TRACE(after);
    RunResult killed = runProgram("/usr/bin/timeout", {"-s", "KILL", after, TORVANE_BINARY, "--headless",
                                                        game.path().string()});
    EXPECT_EQ(killed.status, -1);  // ended by the signal, not by itself
    expectWholeSave(game);
  }
}

struct ReadOnlyGame {
  GameFolder game;
  GameFolder dataHome;  // stands for the player's home
  ReadOnlyGame() {
    fs::permissions(dataHome.path(), fs::perms::all);
  }
  ~ReadOnlyGame() { fs::permissions(game.path(), fs::perms::owner_all); }
  // Runs as a user who cannot write the game folder (root can write anything, so the run
  // drops to nobody).
  RunResult run(const std::string& body, const std::string& define) {
    fs::permissions(game.path(), fs::perms::owner_all);
    game.writeScript("0.txt", gameScript(body, define));
    fs::permissions(game.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string vars = (dataHome.path() / "vars").string();
    std::vector<std::string> arguments = {"--headless", "--dump-vars", vars, game.path().string()};
    std::vector<std::string> environment = {"XDG_DATA_HOME=" + dataHome.path().string(),
                                            "XDG_RUNTIME_DIR=" + dataHome.path().string(),
                                            "HOME=" + dataHome.path().string()};
    RunResult result;
    if (geteuid() == 0) {
      arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", TORVANE_BINARY});
      result = runProgram("/usr/bin/setpriv", arguments, 30, environment);
    } else {
      result = runTorvane(arguments, 30, environment);
    }
    result.variables = dataHome.readBytes("vars");
    return result;
  }
};

TEST(FileSafety, AReadOnlyGameKeepsItsFilesInTheDataFolder) {
  ReadOnlyGame readOnly;
  RunResult first = readOnly.run("mov %200,8\nページ\nsavegame 1\n", "globalon");
  ASSERT_EQ(first.status, 0) << first.standardError;
  EXPECT_FALSE(fs::exists(readOnly.game.path() / "save1.dat"));
  EXPECT_FALSE(fs::exists(readOnly.game.path() / "envdata"));
  const fs::path kept = readOnly.dataHome.path() / "torvane";
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(kept)) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const std::string name = folders[0].filename().string();
  const std::string prefix = readOnly.game.path().filename().string() + "-";
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_EQ(name.size(), prefix.size() + 8);
  for (const char* file : {"save1.dat", "gloval.sav", "envdata"}) EXPECT_TRUE(fs::exists(folders[0] / file)) << file;
  RunResult second = readOnly.run("savefileexist %1,1", "");
  ASSERT_EQ(second.status, 0) << second.standardError;
  EXPECT_EQ(second.variables, "%1=1\n%200=8\n");
}

}  // namespace
}  // namespace torvane::testing
