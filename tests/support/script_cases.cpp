/*
 * Runs a small script in a fresh game folder and compares what it leaves behind with the table
 * entry. runCase does the headless run and then the static check on the same folder; expectDump
 * and expectError judge the result, and expectOutcome picks between them.
 */
#include "support/script_cases.h"

#include "check/script_check.h"

#include <gtest/gtest.h>

#include <sstream>

namespace torvane::testing {

std::string errorLine(const std::string& standardError) {
  std::istringstream lines(standardError);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] != '[') return line;
  return "";
}

namespace {

struct CaseRun {
  RunResult result;
  int checkStatus = -1;
  std::string checkReport;
};

CaseRun runCase(const ScriptCase& test) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  // Called after 0.txt is written and before the run, so the files are there for both the game and
  // the checker.
  if (test.prepare) test.prepare(game);
  RunOptions options;
  options.input = test.input;
  CaseRun run{runHeadless(game, options)};
  std::ostringstream report;
  run.checkStatus = check::checkGame(game.path(), report);
  run.checkReport = report.str();
  return run;
}

}  // namespace

// A game that runs to its end is one the checker must find no error in.
void expectDump(const ScriptCase& test) {
  CaseRun run = runCase(test);
  // A failed run stops here, so its dump and check report add no further failures.
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.result.variables, test.expected);
  EXPECT_EQ(run.checkStatus, 0) << run.checkReport;
}

void expectError(const ScriptCase& test) {
  // The checker runs for error cases too, but its findings are not compared.
  RunResult result = runCase(test).result;
  EXPECT_EQ(result.status, 1) << result.standardError;
  EXPECT_EQ(errorLine(result.standardError), test.expected) << result.standardError;
}

void expectOutcome(const ScriptCase& test) {
  std::string expected = test.expected;
  if (expected.empty() || expected.back() == '\n') expectDump(test);
  else expectError(test);
}

}  // namespace torvane::testing
