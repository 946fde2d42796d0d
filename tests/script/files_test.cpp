// fileexist, readfile, filecreate, fileremove, and starting programs with winexec and shell.

#include "support/archive_game.h"
#include "support/polling.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// Plays small scripts against a temporary game folder and checks what the file and program
// commands leave behind. A body given to run is wrapped by gameScript, written as 0.txt and played
// headlessly; the returned status, variable dump and standard error are then compared, along with
// the files on disk. The dump omits variables that are 0 or empty, so an absent entry is itself an
// expected result. The Shell fixture adds a second folder with a fake opener, and the archive case
// sends commands straight to an engine instead of playing a script.
RunResult run(GameFolder& game, const std::string& body, const std::vector<std::string>& environment = {}) {
  game.writeScript("0.txt", gameScript(body));
  RunOptions options;
  options.environment = environment;
  return runHeadless(game, options);
}

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// mode changes and before the program can be started. Linux refuses to execute a file that is
// still open for writing.
void writeExecutable(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), 0755);
}

// The query differs from the stored name in both letter case and separator. The missing file gives
// 0 in %2 and the existing folder gives 0 in %3, so neither shows in the dump.
TEST(Fileexist, FindsFilesWithoutRegardToCase) {
  GameFolder game;
  game.writeBytes("data/a.txt", "x");
  RunResult result = run(game, "fileexist %1,\"DATA\\A.TXT\"\nfileexist %2,\"data\\b.txt\"\nfileexist %3,\"data\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
}

TEST(Readfile, ReadsUpToTheFirstNulByte) {
  GameFolder game;
  // The length is given because the constructor would otherwise stop at the NUL and drop the
  // hidden part: 4 bytes up to the line feed, 4 of "line", the NUL and 6 more make 15.
  game.writeBytes("text.txt", std::string("ab\r\nline\0hidden", 15));
  game.writeScript("sjis.txt", "日本語");
  RunResult result = run(game, "readfile $1,\"TEXT.txt\"\nreadfile $2,\"sjis.txt\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  // The dump writes the carriage return and line feed inside $1 as visible escapes, so a value
  // with line breaks still takes one line.
  EXPECT_EQ(result.variables, "$1=ab\\r\\nline\n$2=日本語\n");
}

TEST(Readfile, OfAMissingFileLeavesTheVariable) {
  GameFolder game;
  // The variable starts non-empty so that a readfile that cleared it would be noticed: $1 would
  // vanish from the dump.
  RunResult result = run(game, "mov $1,\"keep\"\nreadfile $1,\"missing.txt\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "$1=keep\n");
}

TEST(Readfile, OfAFileLargerThanAStringVariableIsAnError) {
  GameFolder game;
  // One byte more than the 16777216 named in the message, so this is the smallest file that must
  // fail.
  game.writeBytes("big.txt", std::string(16 * 1024 * 1024 + 1, 'a'));
  RunResult result = run(game, "readfile $1,\"big.txt\"");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(errorLine(result.standardError), "エラー: 文字列変数$1が長すぎます（最大16777216バイト）。");
}

TEST(Filecreate, CreatesOrEmptiesAFile) {
  GameFolder game;
  game.writeBytes("old.txt", "content");
  // OLD.TXT has to resolve to the existing old.txt, which is then emptied in place. The last check
  // relies on a file system that tells letter case apart, as otherwise OLD.TXT would seem to
  // exist.
  RunResult result = run(game, "filecreate \"new.txt\"\nfilecreate \"OLD.TXT\"\nfileexist %1,\"new.txt\"\n"
                               "mov $1,\"keep\"\nreadfile $1,\"old.txt\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  // $1 is absent because reading an empty file stores an empty string over "keep", unlike reading
  // a missing file.
  EXPECT_EQ(result.variables, "%1=1\n");
  EXPECT_TRUE(fs::exists(game.path() / "new.txt"));
  EXPECT_EQ(game.readBytes("old.txt"), "");
  EXPECT_FALSE(fs::exists(game.path() / "OLD.TXT"));
}

TEST(Filecreate, AFileThatCannotBeMadeIsReportedAndTheScriptGoesOn) {
  GameFolder game;
  fs::create_directories(game.path() / "taken.txt");  // a folder holds the name
  fs::create_directories(game.path() / "locked");
  // Without write permission on the folder no new entry can be made in it, though it can still be
  // searched.
  chmod((game.path() / "locked").c_str(), 0555);
  const struct {
    const char* name;
    fs::path file;
    const char* reason;
  } cases[] = {
      {"taken.txt", game.path() / "taken.txt", "Is a directory"},
      {"locked\\new.txt", game.path() / "locked" / "new.txt", "Permission denied"},
  };
  for (const auto& test : cases) {
    // Permissions do not bind root: the read-only folder is only a case for other users.
    if (geteuid() == 0 && std::string(test.reason) == "Permission denied") continue;
    // The assignment after filecreate shows that the failure did not end the script. Both cases
    // share one game folder, and the second run overwrites 0.txt.
    RunResult result = run(game, std::string("filecreate \"") + test.name + "\"\nmov %0,1");
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, "%0=1\n");
    // The warning names the full host path, with the script's backslash already turned into a
    // slash.
    EXPECT_NE(result.standardError.find("torvane: warning: cannot create " + test.file.string() + ": " + test.reason),
              std::string::npos)
        << result.standardError;
  }
}

TEST(Fileremove, DeletesAFileAndIgnoresAMissingOne) {
  GameFolder game;
  game.writeBytes("gone.txt", "x");
  game.writeBytes("folder/kept.txt", "x");
  // The third fileremove names a folder. It must neither fail nor delete the folder, which the
  // file kept inside proves.
  RunResult result = run(game, "fileremove \"GONE.TXT\"\nfileremove \"never.txt\"\nfileremove \"folder\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_FALSE(fs::exists(game.path() / "gone.txt"));
  EXPECT_TRUE(fs::exists(game.path() / "folder" / "kept.txt"));
}

// The command line comes from a file: script strings cannot hold a double quote.
TEST(Winexec, SplitsTheCommandLineAndWaitsForTheProgram) {
  GameFolder game;
  // On disk this is three arguments after touch: one quoted because of its blank, one bare, and
  // one where a backslash makes the inner quote part of the name.
  game.writeBytes("command.txt", "touch \"a b.txt\" plain.txt \"quote\\\"d.txt\"");
  // The fileexist right after winexec finds the files only because the script waited for touch to
  // finish. The final mov empties $1 so that the command line stays out of the dump.
  RunResult result = run(game, "readfile $1,\"command.txt\"\nwinexec $1,1\nfileexist %1,\"a b.txt\"\n"
                               "fileexist %2,\"plain.txt\"\nfileexist %3,\"quote\"\"d.txt\"\nmov $1,\"\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n%2=1\n");
  // The name with a quote cannot be asked for from the script, so %3 stays 0 and the file is
  // looked up here instead.
  EXPECT_TRUE(fs::exists(game.path() / "quote\"d.txt"));
}

TEST(Winexec, StartsAProgramOfTheGameFolder) {
  GameFolder game;
  // The script writes to a relative path, so finding out.txt in the game folder also shows which
  // working directory the program was given. The capital in its name tests lookup without regard
  // to case.
  writeExecutable(game.path() / "Tool.sh", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > out.txt\n");
  RunResult result = run(game, "winexec \"tool.sh 日本語 second\",1\nfileexist %1,\"out.txt\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
  EXPECT_EQ(game.readBytes("out.txt"), "日本語|second");
}

TEST(Winexec, OfAMissingProgramDoesNothing) {
  GameFolder game;
  RunResult result = run(game, "winexec \"no-such-program.exe /x\",1\nmov %1,1");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
}

// A stand-in xdg-open, first on PATH, records what it was asked to open.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    writeExecutable(bin.path() / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$TORVANE_TEST_OPENED.part\"\n"
                                             "mv \"$TORVANE_TEST_OPENED.part\" \"$TORVANE_TEST_OPENED\"\n");
  }
  std::string open(const std::string& target) {
    std::vector<std::string> environment = {"PATH=" + bin.path().string() + ":/usr/bin:/bin",
                                            "TORVANE_TEST_OPENED=" + opened().string()};
    RunResult result = run(game, "shell \"" + target + "\"", environment);
    EXPECT_EQ(result.status, 0) << result.standardError;
    // The program is not waited for.
    waitUntil([&] { return fs::exists(opened()); }, std::chrono::seconds(5));
    return fs::exists(opened()) ? bin.readBytes("opened") : "(nothing opened)";
  }
  fs::path opened() const { return bin.path() / "opened"; }

  GameFolder game;
  // Kept apart from the game folder so that the opener and its record are not among the game's own
  // files.
  GameFolder bin;
};

TEST_F(Shell, OpensAnAddressAsWritten) { EXPECT_EQ(open("https://example.org/ページ"), "https://example.org/ページ"); }

TEST_F(Shell, OpensAFileOfTheGameFolderByItsPath) {
  game.writeBytes("manual/readme.html", "x");
  // The expected path is made canonical because the temporary folder may be reached through a
  // symbolic link, while the opener is given the resolved path with the real letter case.
  EXPECT_EQ(open("MANUAL\\README.HTML"), (fs::canonical(game.path()) / "manual" / "readme.html").string());
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

// Files a game keeps only in its archives.
TEST(ArchivedFiles, FileexistSeesThemOnlyInArchiveModeAndReadfileExtractsThem) {
  ArchiveGame archived;
  archived.writeArchive("arc.tva", {storedEntry("data\\note.txt", "archived text")});
  // Asked before the tva command, the entry is invisible even though the archive is already in
  // place; the same question after tva gives 1.
  archived.command("fileexist", "%1,\"data\\note.txt\"");
  EXPECT_EQ(archived.engine.variables.getNum(1), 0);
  archived.command("tva");
  archived.command("fileexist", "%1,\"DATA/NOTE.TXT\"");
  EXPECT_EQ(archived.engine.variables.getNum(1), 1);
  archived.command("readfile", "$2,\"data\\note.txt\"");
  EXPECT_EQ(archived.engine.variables.getStr(2), "archived text");
  // The extracted copy stays in the temporary folder.
  EXPECT_TRUE(std::filesystem::exists(archived.engine.host.tempFolder / "note.txt"));
}

}  // namespace
}  // namespace torvane::testing
