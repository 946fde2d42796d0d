// Date and time, INI and registry reads, the version and the window title.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// The parent folders are created first because an output stream does not create them, and opening
// the file would fail without a message. The stream is a temporary that closes at the end of the
// statement, so the file is complete before a run reads it.
void writeUtf8(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Writes 0.txt from the two script parts and runs it with the given NAME=value entries. The game
// folder belongs to the caller, who puts further files there before the call.
RunResult runWith(const std::string& body, const std::vector<std::string>& environment, GameFolder& game,
                  const std::string& define = "") {
  game.writeScript("0.txt", gameScript(body, define));
  RunOptions options;
  options.environment = environment;
  return runHeadless(game, options);
}

TEST(Getversion, GivesTheEngineVersionThroughAnExpressionNumber) {
  GameFolder game;
  // The target of getversion is a full variable term: %2*5 has the variable number 2*5, so the
  // version 260 goes to %10. The intlimit line holds %1 within 0 to 100, so the same 260 arrives
  // there as 100.
  RunResult result = runWith("getversion %2*5\ngetversion %1", {}, game, "intlimit 1,0,100");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=100\n%10=260\n");
}

TEST(DateAndTime, GiveTheLocalClock) {
  GameFolder game;
  RunResult result = runWith("date %1,%2,%3\ntime %4,%5,%6", {}, game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto dump = result.dump();
  // The dump leaves out variables that are zero, so a missing name is read as 0. At midnight, for
  // example, %4 has no line.
  auto value = [&](const char* name) { return dump.count(name) ? std::stoi(dump[name]) : 0; };
  // The script gets a two-digit year: tm_year 124 stands for 2024 and gives 24. tm_mon counts from
  // 0, hence the 1 added for the month.
  EXPECT_EQ(value("%1"), (local.tm_year + 1900) % 100);
  EXPECT_EQ(value("%2"), local.tm_mon + 1);
  EXPECT_EQ(value("%3"), local.tm_mday);
  // The clock moves on between the run and the reading above, so the time is checked by range and
  // not by value. 60 is allowed for the seconds because tm_sec can hold a leap second.
  EXPECT_GE(value("%4"), 0);
  EXPECT_LE(value("%4"), 23);
  EXPECT_LE(value("%5"), 59);
  EXPECT_LE(value("%6"), 60);
}

class Getini : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has two sections that differ just in case, [GAME] and [Game], and the key late
    // stands in the second one. Name has blanks around it and its value, Quoted has blanks inside
    // quotes, and Long is longer than the 255 bytes that getini returns.
    game.writeScript("data/Setting.ini",
                     "; comment\r\n[Other]\r\nname=wrong\r\n[GAME]\r\n  Name = 太郎  \r\nQuoted=\"  spaced  \"\r\n"
                     "Empty=\r\nLong=" + std::string(300, 'x') + "\r\n[Game]\r\nlate=no\r\n");
    // The same file name gets different contents in the two folders, so the value read tells which
    // folder was used.
    game.writeScript("profile.ini", "[s]\nk=from the game folder\n");
    writeUtf8(config.path() / "torvane" / "profile.ini", "[s]\nk=from the profile folder\n");
  }
  // Pointing XDG_CONFIG_HOME at the test's own folder keeps the settings of the user who runs the
  // tests out of the result.
  RunResult run(const std::string& body) { return runWith(body, {"XDG_CONFIG_HOME=" + config.path().string()}, game); }

  GameFolder game;
  GameFolder config;
};

TEST_F(Getini, ReadsSectionsAndKeysWithoutRegardToCase) {
  // $3 is filled first to show that an empty value replaces the old text and does not leave it.
  // The key late is not found, because the search ends with the first section that matches.
  RunResult result = run(
      "getini $1,\"data\\setting.ini\",\"game\",\"NAME\"\n"
      "getini $2,\"data\\setting.ini\",\"Game\",\"quoted\"\n"
      "mov $3,\"keep\"\ngetini $3,\"data\\setting.ini\",\"game\",\"empty\"\n"
      "getini $4,\"data\\setting.ini\",\"game\",\"late\"\n"
      "getini $5,\"data\\setting.ini\",\"game\",\"missing\"\n"
      "getini $6,\"data\\missing.ini\",\"game\",\"name\"\n"
      "getini $7,\"data\\setting.ini\",\"game\",\"long\"\n"
      "len %7,$7");
  ASSERT_EQ(result.status, 0) << result.standardError;
  // Empty strings have no line in the dump, so the absence of $3 to $6 is part of the check.
  // Blanks around a plain value are dropped, while those inside quotes stay.
  EXPECT_EQ(result.variables, "%7=255\n$1=太郎\n$2=  spaced  \n$7=" + std::string(255, 'x') + "\n");
}

TEST_F(Getini, BareNameIsLookedUpInTheProfileFolder) {
  RunResult result = run("getini $1,\"PROFILE.INI\",\"s\",\"k\"\ngetini $2,\".\\profile.ini\",\"s\",\"k\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "$1=from the profile folder\n$2=from the game folder\n");
}

TEST(Getreg, ReadsTheRegistryFileOfTheConfigurationFolder) {
  GameFolder config;
  writeUtf8(config.path() / "torvane" / "registry.ini",
            "[Software\\Maker\\Game]\nPath=C:\\ゲーム\n[Software\\Other]\nPath=wrong\n");
  GameFolder game;
  // $3 and $4 are filled beforehand, so a missing key and a missing section must both clear the
  // variable.
  RunResult result = runWith(
      "getreg $1,\"Software\\Maker\\Game\",\"Path\"\ngetreg $2,\"software\\maker\\game\",\"PATH\"\n"
      "mov $3,\"keep\"\ngetreg $3,\"Software\\Maker\\Game\",\"Missing\"\n"
      "mov $4,\"keep\"\ngetreg $4,\"Software\\Nobody\",\"Path\"",
      {"XDG_CONFIG_HOME=" + config.path().string()}, game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  // The dump writes a backslash as two, so C:\ゲーム in the registry file appears here with a doubled
  // one.
  EXPECT_EQ(result.variables, "$1=C:\\\\ゲーム\n$2=C:\\\\ゲーム\n");
}

TEST(Getreg, FallsBackToTheHomeConfigurationFolder) {
  GameFolder home;
  writeUtf8(home.path() / ".config" / "torvane" / "registry.ini", "[Key]\nValue=home\n");
  GameFolder game;
  // XDG_CONFIG_HOME is set but empty, which counts as not set, so the path is built from HOME and
  // .config.
  RunResult result = runWith("getreg $1,\"Key\",\"Value\"", {"XDG_CONFIG_HOME=", "HOME=" + home.path().string()}, game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "$1=home\n");
}

TEST(Getreg, IsEmptyWithoutARegistryFile) {
  GameFolder config;
  GameFolder game;
  RunResult result =
      runWith("mov $1,\"keep\"\ngetreg $1,\"Key\",\"Value\"", {"XDG_CONFIG_HOME=" + config.path().string()}, game);
  // A missing registry file is no script error: the run ends normally and the variable is emptied.
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "");
}

TEST(Caption, SetsTheWindowTitleInUtf8) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("caption \"ゲームの題名\""));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  // The platform receives the title already converted, so it is compared directly, while the
  // version texts in the next test are still Shift_JIS and need sjisToUtf8.
  EXPECT_EQ(run.platform->windowTitle(), "ゲームの題名");
}

TEST(Versionstr, ReplacesTheVersionBoxTexts) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "versionstr \"第一行\",\"第二行\""));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(base::sjisToUtf8(run.engine->host.versionTexts[0]), "第一行");
  EXPECT_EQ(base::sjisToUtf8(run.engine->host.versionTexts[1]), "第二行");
}

}  // namespace
}  // namespace torvane::testing
