// Where an error is reported: the file and line of the cursor and the marked excerpt.

#include "script/error_report.h"

#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// The stderr report after the first line.
std::string reportBody(const RunResult& result) {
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
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(reportBody(result), "3.txt line:2\n\n|\n|*define\n>foo\n");
}

TEST(ErrorReport, ExcerptStartsAtTheScriptStartWithFewLines) {
  GameFolder game;
  game.writeScript("0.txt", "*define\nbad 1,2\n");
  RunResult result = runHeadless(game);
  EXPECT_EQ(reportBody(result), "0.txt line:2\n*define\n>bad \n");
}

TEST(ErrorReport, SingleFileScriptsCountFromFileNinetyNine) {
  script::ScriptState script;
  script.buffer = std::string(150, ' ') + "\nx\n";
  script.fileEnds.fill(0);
  script.fileEnds[99] = 0xFFFFFF;
  script::ScriptPosition position = script::positionOf(script, 152);
  EXPECT_EQ(position.file, 99);
  EXPECT_EQ(position.line, 2);
}

TEST(ErrorReport, DumpsAreWrittenAfterAnError) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %7,7\nmov %0,1/0"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.variables, "%7=7\n");
}

}  // namespace
}  // namespace torvane::testing
