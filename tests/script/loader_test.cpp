// Reading the script: the numbered files, the scrambled single files and the first-line header.

#include "script/loader.h"

#include "script/scramble_keys.h"
#include "support/in_process.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Checks how script text gets from the game folder into the engine and how its first line sets up
// the game. The loader cases fill a folder and inspect the joined buffer and the recorded file
// ends, the header cases pass single lines to readScriptHeader, and the rest play a whole game to
// see the window size, the cleared variables or the first error line. In the plain form the
// numbers 0 to 99 each add a newline to the buffer whether or not their file exists, which
// explains the trailing newlines expected below.
std::string loadedBuffer(const GameFolder& game) {
  script::ScriptState script;
  script::loadScriptText(base::GameFiles(game.path()), script);
  return script.buffer;
}

std::string newlines(int count) { return std::string(count, '\n'); }

TEST(ScriptLoader, TwoDigitZeroFileStartsThePlainForm) {
  GameFolder game;
  game.writeBytes("00.txt", "a");
  game.writeBytes("1.txt", "b");
  // Of the 100 numbers two have files, giving "a" and "b" with a newline each; the other 98 add a
  // bare newline.
  EXPECT_EQ(loadedBuffer(game), "a\nb\n" + newlines(98));
}

// Both names stand for number 5. Just one of them may be loaded, or the same part of the script
// would appear twice.
TEST(ScriptLoader, ShortNameWinsOverTheTwoDigitName) {
  GameFolder game;
  game.writeBytes("0.txt", "zero");
  game.writeBytes("5.txt", "five");
  game.writeBytes("05.txt", "other");
  std::string buffer = loadedBuffer(game);
  EXPECT_NE(buffer.find("five"), std::string::npos);
  EXPECT_EQ(buffer.find("other"), std::string::npos);
}

TEST(ScriptLoader, FileEndsRecordWhereEachFileEnds) {
  GameFolder game;
  game.writeBytes("0.txt", "ab");
  game.writeBytes("2.txt", "cd");
  script::ScriptState script;
  script::loadScriptText(base::GameFiles(game.path()), script);
  EXPECT_TRUE(script.plainForm);
  // An end is the offset of the newline that closes the file's text. "ab" fills 0 and 1, so file 0
  // ends at 2; the absent file 1 is only the newline at 3; "cd" fills 4 and 5, so file 2 ends at
  // 6. The last end is the last byte of the buffer.
  EXPECT_EQ(script.fileEnds[0], 2);
  EXPECT_EQ(script.fileEnds[1], 3);
  EXPECT_EQ(script.fileEnds[2], 6);
  EXPECT_EQ(script.fileEnds[99], script.length() - 1);
}

TEST(ScriptLoader, PlainFilesAreReadInTextMode) {
  GameFolder game;
  game.writeBytes("0.txt", "one\r\ntwo\rthree\x1Alost");
  // CR LF becomes LF, a lone CR stays, and the byte 0x1A ends the file so "lost" is dropped. The
  // second newline at the end belongs to the absent file 1.
  EXPECT_EQ(loadedBuffer(game).substr(0, 15), "one\ntwo\rthree\n\n");
}

TEST(ScriptLoader, ScrambledFilesKeepEveryByte) {
  GameFolder game;
  std::string text = "*define\r\ngame\x1A";
  // Scrambling works in place, so it is done on a copy and the readable text is kept for the
  // comparison.
  std::string scrambled = text;
  script::scrambleBytes(scrambled, script::kDatScrambleKey);
  game.writeBytes("tscript.dat", scrambled);
  script::ScriptState script;
  script::loadScriptText(base::GameFiles(game.path()), script);
  // Unlike the plain form, CR and 0x1A survive and only one newline is added. There are no
  // separate files to record, so the ends hold fixed values.
  EXPECT_EQ(script.buffer, text + "\n");
  EXPECT_FALSE(script.plainForm);
  EXPECT_EQ(script.fileEnds[0], 0);
  EXPECT_EQ(script.fileEnds[99], 0xFFFFFF);
}

// The two scrambled files use different keys, so getting readable text back proves that the file
// was matched with its own key. The zat file is preferred to the dat file, and a plain 0.txt added
// later beats both.
TEST(ScriptLoader, FormIsChosenByWhichFilesExist) {
  GameFolder game;
  std::string zat = "zat", dat = "dat";
  script::scrambleBytes(zat, script::kZatScrambleKey);
  script::scrambleBytes(dat, script::kDatScrambleKey);
  game.writeBytes("tscript.zat", zat);
  game.writeBytes("tscript.dat", dat);
  EXPECT_EQ(loadedBuffer(game), "zat\n");
  game.writeBytes("0.txt", "plain");
  EXPECT_EQ(loadedBuffer(game).substr(0, 6), "plain\n");
}

TEST(ScriptLoader, NoScriptAtAllIsTheMissingDefineLabel) {
  GameFolder game;
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), "ラベルエラー: ラベル*defineは存在しません");
}

// The border is compared only where setsBorder is true, so its value in the other rows has no
// effect.
struct HeaderCase {
  const char* firstLine;
  int width, height;
  bool setsBorder;
  int border;
};

TEST(ScriptHeader, ReadsModeAndGlobalBorder) {
  // A border is read at the start of the comment or after a comma, so ";mode800value9" sets none,
  // and ";value" without digits means 0. Upper case is not recognised and leaves the default 640
  // by 480.
  const HeaderCase cases[] = {
      {";mode800\n", 800, 600, false, 0},  {";mode400\n", 400, 300, false, 0},
      {";mode320,value50\n", 320, 240, true, 50}, {";value\n", 640, 480, true, 0},
      {";value 1000\n", 640, 480, true, 1000},    {";MODE800\n", 640, 480, false, 0},
      {";mode800value9\n", 800, 600, false, 0},   {"", 640, 480, false, 0},
  };
  for (const HeaderCase& test : cases) {
    script::ScriptHeader header = script::readScriptHeader(test.firstLine);
    EXPECT_EQ(header.screenWidth, test.width) << test.firstLine;
    EXPECT_EQ(header.screenHeight, test.height) << test.firstLine;
    EXPECT_EQ(header.setsGlobalBorder, test.setsBorder) << test.firstLine;
    if (test.setsBorder) {
      EXPECT_EQ(header.globalBorder, test.border) << test.firstLine;
    }
  }
}

TEST(ScriptHeader, ModeLineResizesTheWindowBeforeItIsShown) {
  GameFolder game;
  game.writeScript("0.txt", ";mode800\n" + gameScript(""));
  InProcessRun run = runInProcess(game);
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.platform->windowWidth(), 800);
  EXPECT_EQ(run.platform->windowHeight(), 600);
  EXPECT_EQ(run.engine->screenSurface.width, 800);
}

TEST(ScriptHeader, GlobalBorderDecidesWhichVariablesTheGameStartClears) {
  struct Case {
    const char* header;
    const char* dump;
  };
  // Variables numbered below the border are cleared by game, those from it upward are kept. With
  // 5, %4 is lost while %5 and $5 stay; with 0 all three stay; without a header all three are
  // cleared.
  for (const Case& test : {Case{";value5\n", "%5=8\n$5=g\n"}, Case{"", ""}, Case{";value0\n", "%4=7\n%5=8\n$5=g\n"}}) {
    GameFolder game;
    game.writeScript("0.txt", std::string(test.header) + "*define\nmov %4,7\nmov %5,8\nmov $5,\"g\"\ngame\n*start\nend\n");
    RunResult result = runHeadless(game);
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, test.dump) << test.header;
  }
}

TEST(ScriptHeader, BorderOutsideTheStoreIsAScriptError) {
  GameFolder game;
  // The store holds variables 0 to 4095, so a border of 5000 lies past its end and stops the game
  // at start-up.
  game.writeScript("0.txt", ";value5000\n" + gameScript(""));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("エラー: グローバル変数の境界が範囲外です"), std::string::npos) << result.standardError;
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(ScriptLoader, DamagedScriptsEndInAScriptError) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  };
  std::string binary;
  // The multiplier is odd, so each run of 256 bytes holds every byte value exactly once, beginning
  // with NUL. The data is the same on every run, which keeps the expected error stable.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  const Case cases[] = {
      {"empty", "", "ラベルエラー: ラベル*defineは存在しません"},
      {"binary", binary, "ラベルエラー: ラベル*defineは存在しません"},
      {"cut_inside_a_string", "*define\ngame\n*start\nmov $0,\"abc", "構文エラー: 文字列中に改行が有ります。"},
      {"cut_inside_a_character", "*define\ngame\n*start\n\x82", "スクリプトエラー: ファイルの終端に達しました。"},
      {"nul_inside", std::string("*define\ngame\n*start\nmov %0,1\0mov %1,1\n", 37), "スクリプトエラー: ファイルの終端に達しました。"},
  };
  for (const Case& test : cases) {
    GameFolder game;
    game.writeBytes("0.txt", test.bytes);
    RunResult result = runHeadless(game);
    EXPECT_EQ(result.status, 1) << test.name;
    // Only the first line is compared, since a report of the script position can follow it.
    EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), test.error) << test.name;
  }
}

TEST(ScriptLoader, EnormousScriptsAreRefusedBeforeTheyAreRead) {
  GameFolder game;
  game.writeBytes("0.txt", "");
  // One byte over the limit is enough for a refusal, and the file size alone must decide it.
  std::filesystem::resize_file(game.path() / "0.txt", script::kMaxScriptBytes + 1);  // sparse: costs no disk
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), "スクリプトエラー: スクリプトが大きすぎます。");
}

}  // namespace
}  // namespace torvane::testing
