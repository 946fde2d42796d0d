// A kill in the middle of saving leaves a whole file and, at the next start, no temporary file; a
// slot is saved whole or not at all; what is not a regular file at a kept file's place is
// refused, never waited on; a save folder outside the game folder holds nothing; and a game
// folder that cannot be written keeps its player's files in the data folder instead.

#include "base/cp932.h"
#include "save/save_game.h"
#include "save/save_record.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

TEST(FileSafety, AStartRemovesTheTemporaryFilesOfWritesThatWereKilled) {
  GameFolder game;
  fs::create_directories(game.path() / "saves");
  game.writeBytes("saves/save1.dat", "the player's save");
  const std::string ended = std::to_string(endedProcessId());
  const std::string running = std::to_string(getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"envdata.tmp" + ended, true},
      {"saves/save1.dat.tmp" + ended, true},
      {"saves/SAVE12.SS.tmp" + ended, true},
      {"saves/gloval.sav.tmp" + ended, true},
      {"saves/Torvllog.dat.tmp" + ended, true},
      {"saves/save2.dat.tmp" + running, false},  // a write under way in a process that runs
      {"saves/save1.dat", false},
      {"picture.bmp.tmp" + ended, false},  // not a file the interpreter keeps
      {"saves/savex.dat.tmp" + ended, false},
  };
  for (const auto& test : cases) game.writeBytes(test.name, "x");
  game.writeScript("0.txt", gameScript("", "savedir \"saves\""));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  for (const auto& test : cases) EXPECT_EQ(fs::exists(game.path() / test.name), !test.removed) << test.name;
}

// Writes past this many bytes fail as on a full disk, for as long as the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limited = before_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    // Otherwise the signal ends the process instead of failing the write.
    handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  sighandler_t handler_ = SIG_DFL;
};

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSafety, ASlotIsSavedWholeOrNotAtAll) {
  // The picture of a copied screen is 921654 bytes; the record is small unless a variable is big.
  const struct {
    const char* name;
    size_t variableSize;
    rlim_t limit;
  } cases[] = {
      {"the picture cannot be written", 10, 300000},
      {"the record cannot be written", 2000000, 1500000},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    GameFolder game;
    game.writeScript("0.txt", gameScript("bg #ff0000,1\nbgcpy\nページ\nsavegame 1\n"));
    InProcessRun run = runInProcess(game);
    ASSERT_FALSE(run.error);
    const std::string record = game.readBytes("save1.dat");
    const std::string picture = game.readBytes("save1.ss");
    ASSERT_EQ(picture.size(), 921654u);
    const std::vector<std::string> names = namesIn(game.path());
    Engine& engine = *run.engine;
    engine.variables.setStr(0, std::string(test.variableSize, 'v'));
    save::takeSnapshot(engine);
    {
      FileSizeLimit limit(test.limit);
      const save::SlotSave result = save::saveGame(engine, 1);
      EXPECT_FALSE(result.saved);
      EXPECT_TRUE(result.problem.starts_with("cannot write ")) << "the reason is kept: " << result.problem;
    }
    EXPECT_EQ(engine.returnRegisters.ret_value, 1);
    // Compared whole without printing a megabyte on a failure.
    EXPECT_TRUE(game.readBytes("save1.dat") == record) << "the old record stays";
    EXPECT_TRUE(game.readBytes("save1.ss") == picture) << "the old picture stays";
    EXPECT_EQ(namesIn(game.path()), names) << "no temporary file stays";
  }
}

TEST(FileSafety, WhatIsNotARegularFileAtAKeptFileIsRefusedWithAWarningNeverWaitedOn) {
  const struct {
    const char* name;
    bool pipe;  // else a folder
    const char* define;
    const char* body;
    const char* variables;
  } cases[] = {
      {"envdata", true, "", "", ""},
      {"gloval.sav", true, "globalon", "mov %200,1", "%200=1\n"},
      {"gloval.sav", false, "globalon", "mov %200,1", "%200=1\n"},
      {"kidoku.dat", true, "kidokuskip", "", ""},
      {"Torvflog.dat", true, "filelog", "", ""},
      {"Torvllog.dat", true, "labellog", "", ""},
      {"save1.dat", true, "", "ページ\nsavegame 1\ngetret %1\nloadgame 1", "%1=1\n"},
      {"save3.ss", true, "", "bgcpy\nページ\nsavegame 3\ngetret %1", "%1=1\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    GameFolder game;
    const fs::path place = game.path() / test.name;
    if (test.pipe) ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
    else fs::create_directory(place);
    game.writeScript("0.txt", gameScript(test.body, test.define));
    RunOptions options;
    options.killAfterSeconds = 20;
    RunResult result = runHeadless(game, options);
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, test.variables);
    const std::string reason = test.pipe ? "is not a regular file" : "is a folder";
    EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + place.string() + ": " + reason + "\n"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(fs::status(place).type(), test.pipe ? fs::file_type::fifo : fs::file_type::directory);
    EXPECT_FALSE(fs::exists(game.path() / "save3.dat")) << "a slot without its picture";
  }
}

// The slot screen saves as `savegame` does, and a save it cannot write is reported the same way.
TEST(FileSafety, ASaveFromTheSlotScreenThatCannotBeWrittenIsWarnedAbout) {
  GameFolder game;
  fs::create_directory(game.path() / "save1.dat");
  game.writeScript("0.txt", gameScript("ページ\nsystemcall save\nmov %1,1"));
  // The first slot by the keyboard, then yes to the question.
  RunResult result = runHeadless(game, {.input = "wait key Down\nwait key Return\nwait key Left\nwait key Return\n"});
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
  EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + (game.path() / "save1.dat").string() +
                                      ": is a folder\n"),
            std::string::npos)
      << result.standardError;
}

TEST(FileSafety, ASaveFolderOutsideTheGameFolderIsNeitherReadNorWritten) {
  GameFolder game;
  GameFolder outside;
  outside.writeBytes("gloval.sav", std::string("\5\0\0\0\0", 5));  // %200 = 5
  for (const std::string& folder : {outside.path().string(), "..\\" + outside.path().filename().string()}) {
    SCOPED_TRACE(folder);
    game.writeScript("0.txt", gameScript("mov %201,%200\nページ\nsavegame 1\ngetret %1",
                                         "savedir \"" + folder + "\"\nglobalon"));
    RunResult result = runHeadless(game);
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, "%1=1\n");
    EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"gloval.sav"});
    EXPECT_TRUE(outside.readBytes("gloval.sav") == std::string("\5\0\0\0\0", 5)) << "never written";
    std::string shown = folder;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    for (const char* file : {"save1.dat", "gloval.sav"}) {
      EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + shown + "/" + file +
                                          ": the save folder lies outside the game folder\n"),
                std::string::npos)
          << result.standardError;
    }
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
