// UTF-8 scripts: a Shift-JIS game converted file by file to UTF-8 (with the byte-order mark)
// plays the same — screen, dumps, string lengths — and bytes that are not UTF-8 are a script
// error at their place.

#include "check/script_check.h"
#include "support/game_folder.h"
#include "support/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// Both ConvertedGame tests fill two folders with the same game, turn one of them into UTF-8 with
// convertScripts, and run each through play; expectSamePlay then compares the two Play results
// field by field. The Shift-JIS run serves as the reference, so no expected output is written down
// for them. The InvalidUtf8 cases instead put raw bytes behind kMark and want the running engine
// and the check to name the same line. The Utf8Script tests use characters that Shift-JIS lacks,
// have no twin to compare with, and state the expected variables themselves.
const std::string kMark = "\xEF\xBB\xBF";

// A file that cannot be opened yields an empty string and no error, so a caller that depends on
// the contents has to test for that.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The file converted by the system's iconv, as a translator converts a game.
std::string convertedToUtf8(const fs::path& file) {
  RunResult converted = runProgram("/usr/bin/iconv", {"-f", "CP932", "-t", "UTF-8", file.string()});
  // EXPECT lets the function go on and return whatever iconv wrote; ASSERT would not compile in a
  // function that returns a value.
  EXPECT_EQ(converted.status, 0) << converted.standardError;
  return kMark + converted.standardOutput;
}

// Rewrites in place the .txt files that lie directly in the folder; subfolders are not entered.
// Call it once per folder, since a second pass would read UTF-8 as CP932.
void convertScripts(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    // The conversion has to finish before the next line opens the file, because opening truncates
    // it. Inside that one expression the stream would be built first and iconv would find an empty
    // file.
    const std::string utf8 = convertedToUtf8(entry.path());
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << utf8;
  }
}

struct Play {
  RunResult result;
  std::string screenshot;
};

Play play(const GameFolder& game, const std::string& input) {
  RunOptions options;
  options.input = input;
  options.screenshot = game.path() / "shot.png";
  // The picture exists only after the run, so the result is stored first and the screenshot filled
  // in afterwards.
  Play played{runHeadless(game, options), {}};
  played.screenshot = readFile(*options.screenshot);
  return played;
}

void expectSamePlay(const Play& sjis, const Play& utf8) {
  EXPECT_EQ(utf8.result.status, sjis.result.status) << utf8.result.standardError;
  EXPECT_EQ(utf8.result.standardError, sjis.result.standardError);
  EXPECT_EQ(utf8.result.variables, sjis.result.variables);
  EXPECT_EQ(utf8.result.text, sjis.result.text);
  // Two missing screenshots would both be read as empty strings and compare equal; this makes sure
  // that there is a picture to compare.
  EXPECT_FALSE(sjis.screenshot.empty());
  // Compared inside EXPECT_TRUE, so a difference prints the short message and not the bytes of two
  // PNG files.
  EXPECT_TRUE(utf8.screenshot == sjis.screenshot) << "the screenshots differ";
}

struct IdentityCase {
  const char* name;
  const char* body;
  const char* input;
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const IdentityCase& test, std::ostream* out) { *out << test.name; }

class ConvertedGame : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(ConvertedGame, PlaysAsTheShiftJisGameDid) {
  const IdentityCase& test = GetParam();
  GameFolder sjis, utf8;
  sjis.writeScript("0.txt", gameScript(test.body));
  utf8.writeScript("0.txt", gameScript(test.body));
  convertScripts(utf8.path());
  // Guards the comparison: had the conversion touched nothing, both folders would hold Shift-JIS
  // and the test would pass without reading any UTF-8.
  ASSERT_TRUE(utf8.readBytes("0.txt").starts_with(kMark));
  expectSamePlay(play(sjis, test.input), play(utf8, test.input));
}

// The texts mix widths on purpose. Half-width ｱ is one byte in Shift-JIS and three in UTF-8, あ is
// two and three. In あいうabcdえお, offset 6 is a when counted in Shift-JIS bytes but d when counted in
// characters, so a wrong unit in mid changes $2.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ConvertedGame,
    ::testing::Values(
        IdentityCase{"text_colours_ruby_and_kinsoku",
                     "setwindow 20,20,8,6,24,24,2,4,0,1,1,#404040,0,0,639,479\nrubyon\n"
                     "「今日は(晴/は)れ。」と#ff8040彼女#ffffffは言った、とても嬉しそうに。@\nabcdｱｲｳｴ半角と全角。\\",
                     "wait click 1 1\nwait click 1 1\n"},
        IdentityCase{"string_commands_count_as_before",
                     "mov $0,\"あいうabcdえお\"\nlen %0,$0\nmid $1,$0,2,4\nmid $2,$0,6,4\n"
                     "split \"春,夏,秋\",\",\",$4,$5,$6\nitoa2 $7,-45\ncmp %1,$0,\"あいうabcdえお\"\n"
                     "$0と$1と$2@\n",
                     "wait click 1 1\n"},
        IdentityCase{"variables_in_text_and_the_log",
                     "mov %3,1234\nmov $9,\"名前\"\n$9は%3円を払った。@\nlookbackflush\n次の頁。\\",
                     "wait click 1 1\nwait click 1 1\n"},
        IdentityCase{"a_choice_of_japanese_words",
                     "select \"右へ行く\",*right,\"左へ行く\",*left\n*right\nmov %1,1\n右。\\\nend\n*left\nmov %1,2\n左。\\",
                     "wait click 60 60\nwait click 1 1\n"}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

TEST(ConvertedGame, TheBundledDemoPlaysAsBefore) {
  GameFolder sjis, utf8;
  for (GameFolder* game : {&sjis, &utf8})
    fs::copy(TORVANE_DEMO_FOLDER, game->path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  convertScripts(utf8.path());
  // The title's first button, then the story's first pages.
  const std::string input = "wait click 300 262\nwait click 320 400\nwait click 320 400\nwait click 320 400\n";
  expectSamePlay(play(sjis, input), play(utf8, input));
}

struct ErrorCase {
  const char* name;
  std::string script;
  int line;
};

void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

class InvalidUtf8 : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(InvalidUtf8, IsAScriptErrorWhereItStands) {
  const ErrorCase& test = GetParam();
  GameFolder game;
  // Written as bytes behind the mark, so the script's own bytes reach the engine unconverted. The
  // mark adds no line, and the expected line numbers count from *define as 1.
  game.writeBytes("0.txt", kMark + test.script);
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1) << result.standardError;
  EXPECT_NE(result.standardError.find("スクリプトにUTF-8ではない文字があります。"), std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find("0.txt line:" + std::to_string(test.line)), std::string::npos)
      << result.standardError;
  // The check reports the same place, in compiler style.
  std::ostringstream report;
  EXPECT_EQ(check::checkGame(game.path(), report), 1);
  EXPECT_NE(report.str().find("0.txt:" + std::to_string(test.line) + ": error: bytes that are not UTF-8"),
            std::string::npos)
      << report.str();
}

// The bytes 82 A0 spell あ in Shift-JIS, but 82 cannot begin a UTF-8 sequence. C0 AF is a two-byte
// spelling of the slash, ED A0 80 encodes the surrogate D800, and E3 announces three bytes of
// which the file holds two. The cases also differ in place: before *start, inside a string, and at
// the very end of the file.
INSTANTIATE_TEST_SUITE_P(
    Scripts, InvalidUtf8,
    ::testing::Values(ErrorCase{"a_shift_jis_pair", "*define\ngame\n*start\n\x82\xA0\nend\n", 4},
                      ErrorCase{"a_lone_continuation_byte", "*define\ngame\n\x80*start\nend\n", 3},
                      ErrorCase{"an_overlong_slash", "*define\ngame\n*start\nmov $0,\"\xC0\xAF\"\nend\n",
                                4},
                      ErrorCase{"a_surrogate_half", "*define\n\xED\xA0\x80\ngame\n", 2},
                      ErrorCase{"a_sequence_cut_by_the_end", "*define\ngame\n*start\nend\n\xE3\x81", 5}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Utf8Script, ShowsLettersShiftJisCannotSpellAndCountsThemWhole) {
  GameFolder game;
  game.writeBytes("0.txt", kMark + gameScript("mov $0,\"Zoë 한국 ąę\"\nlen %0,$0\nmid $1,$0,2,2\nmid $2,$0,6,3\n"
                                              "setwindow 20,20,10,4,24,24,0,4,0,1,1,#000000,0,0,639,479\n$0@\n"));
  RunOptions options;
  options.input = "wait click 1 1\n";
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  // Z, o, a space and the rest: two half-width units for each other character.
  EXPECT_NE(result.variables.find("%0=14\n"), std::string::npos) << result.variables;
  // Z and o take units 0 and 1, so ë fills units 2 and 3, which is what mid with offset 2 and
  // length 2 asks for.
  EXPECT_NE(result.variables.find("$1=ë\n"), std::string::npos) << result.variables;
  // From the middle of 한 on, the three units hold only 국.
  EXPECT_NE(result.variables.find("$2=국\n"), std::string::npos) << result.variables;
  EXPECT_NE(result.text.find("Zoë 한국 ąę"), std::string::npos) << result.text;
}

TEST(Utf8Script, TheTextFieldTakesTypedCharactersWhole) {
  GameFolder game;
  game.writeBytes("0.txt", kMark + gameScript("mov $1,\"Ré\"\ntextfield $1,100,200,299,229,12,24,0\n"));
  RunOptions options;
  options.input = "wait type né 한국\n";
  options.screenshot = game.path() / "shot.png";
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, 0) << result.standardError;
  // The typed characters are added behind the Ré that the variable held when the field opened.
  EXPECT_NE(result.variables.find("$1=Réné 한국\n"), std::string::npos) << result.variables;
}

}  // namespace
}  // namespace torvane::testing
