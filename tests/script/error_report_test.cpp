// Where an error is reported: the file and line of the cursor and the marked excerpt.

#include "script/error_report.h"

#include "base/cp932.h"
#include "script/loader.h"
#include "script/scramble_keys.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace torvane::testing {
namespace {

// The stderr report after the first line.
std::string reportBody(const RunResult& result) {
  // Without a line break find gives npos, and npos + 1 wraps to 0, so the whole text is returned
  // and a failed comparison shows it.
  return result.standardError.substr(result.standardError.find('\n') + 1);
}

TEST(ErrorReport, NamesTheFileAndLineInAPlainScript) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n*start\n");
  game.writeScript("2.txt", "; part two\n");
  game.writeScript("4.txt", "あ\nい");
  // Only the two-digit name exists for file 5, so the report uses it.
  game.writeScript("05.txt", "bogus\n");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(errorLine(result.standardError), "構文エラー: 不正な命令\"bogus\"です。");
  EXPECT_EQ(reportBody(result), "05.txt line:1\n\n|あ\n|い\n>bogus\n");
}

TEST(ErrorReport, OnlyAThirdFileCountsLinesFromItsStart) {
  GameFolder game;
  game.writeScript("3.txt", "*define\nfoo\n");
  RunResult result = runHeadless(game);
  // The error is on the second line of 3.txt. The excerpt still has an empty marked line above
  // *define, so the joined script does not begin with this file's text.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(reportBody(result), "3.txt line:2\n\n|\n|*define\n>foo\n");
}

TEST(ErrorReport, ExcerptStartsAtTheScriptStartWithFewLines) {
  GameFolder game;
  game.writeScript("0.txt", "*define\nbad 1,2\n");
  RunResult result = runHeadless(game);
  // A mark follows a line break, so *define, with no break before it, has none. The excerpt ends
  // at the cursor, which has passed the command name and its blank, so the arguments 1,2 are not
  // shown.
  EXPECT_EQ(reportBody(result), "0.txt line:2\n*define\n>bad \n");
}

TEST(ErrorReport, RunningOffTheEndNamesTheLastFileAndItsLastLine) {
  GameFolder game;
  game.writeScript("0.txt", "*define\ngame\n*start\nmov %1,1\n");
  game.writeScript("2.txt", "; two\nmov %2,2\n");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(errorLine(result.standardError), "スクリプトエラー: ファイルの終端に達しました。");
  EXPECT_EQ(reportBody(result), "2.txt line:2\n\n|\n|; two\n>mov %2,2\n");
}

// The scrambled single files are one file: lines count from its start, under its own name.
struct SingleFileCase {
  const char* name;
  const char* script;
  // Holds what follows the first line of standard error, so the error message itself is not
  // compared.
  const char* report;
};

// googletest finds this function through the parameter's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const SingleFileCase& test, std::ostream* out) { *out << test.name; }

class SingleFileReport : public ::testing::TestWithParam<SingleFileCase> {};

TEST_P(SingleFileReport, NamesTheScriptFile) {
  const SingleFileCase& test = GetParam();
  GameFolder game;
  // The order matters: the text is first turned into Shift_JIS and then scrambled in place, so
  // that unscrambling gives back Shift_JIS bytes.
  std::string scrambled = base::utf8ToSjis(test.script);
  script::scrambleBytes(scrambled, script::kDatScrambleKey);
  game.writeBytes("tscript.dat", scrambled);
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(reportBody(result), test.report);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorReport, SingleFileReport,
    ::testing::Values(SingleFileCase{"an_error_on_the_fifth_line", "*define\ngame\n*start\nmov %1,1\nbogus\nend\n",
                                     "tscript.dat line:5\n\n|*start\n|mov %1,1\n>bogus\n"},
                      SingleFileCase{"running_off_the_end", "*define\ngame\n*start\nmov %1,1\n",
                                     "tscript.dat line:4\n\n|game\n|*start\n>mov %1,1\n"}),
    CaseName{});

TEST(ErrorReport, LongExcerptLinesAreCutAtACharacterBoundary) {
  GameFolder game;
  // One half-width character first, so that the cut falls inside a full-width one.
  std::string comment = ";";
  // In Shift_JIS this comment line has 1 + 2 * 500000 bytes, so its length also tries the report
  // on a very long line.
  for (int i = 0; i < 500000; ++i) comment += "あ";
  game.writeScript("0.txt", "*define\n" + comment + "\nbogus\n");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  std::string kept = ";";
  // Builds the longest part that fits without half a character. With a limit of 10 bytes, for
  // example, it would be the semicolon and (10 - 1) / 2 = 4 characters, 9 bytes in all.
  for (size_t i = 0; i < (script::kExcerptLineBytes - 1) / 2; ++i) kept += "あ";
  EXPECT_EQ(reportBody(result), "0.txt line:3\n*define\n|" + kept + "…\n>bogus\n");
}

TEST(ErrorReport, AnUnreadableScriptFileIsNamedBeforeTheError) {
  GameFolder game;
  // A folder with the name of the script exists but cannot be read as a file, which gives the read
  // failure without changing permissions.
  std::filesystem::create_directory(game.path() / "0.txt");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')),
            "torvane: cannot read " + (game.path() / "0.txt").string() + ": is a folder");
  // The read failure does not end the run by itself. Loading goes on without the text, and the
  // missing *define label then gives the script error.
  EXPECT_NE(result.standardError.find("ラベルエラー: ラベル*defineは存在しません"), std::string::npos);
}

TEST(ErrorReport, DumpsAreWrittenAfterAnError) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %7,7\nmov %0,1/0"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  // The division fails before mov stores its result, so %0 has no line, while the value set before
  // the error is kept.
  EXPECT_EQ(result.variables, "%7=7\n");
}

}  // namespace
}  // namespace torvane::testing
