#include "support/script_cases.h"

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

RunResult runCase(const ScriptCase& test) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  if (test.prepare) test.prepare(game);
  RunOptions options;
  options.input = test.input;
  return runHeadless(game, options);
}

}  // namespace

void expectDump(const ScriptCase& test) {
  RunResult result = runCase(test);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, test.expected);
}

void expectError(const ScriptCase& test) {
  RunResult result = runCase(test);
  EXPECT_EQ(result.status, 1) << result.standardError;
  EXPECT_EQ(errorLine(result.standardError), test.expected) << result.standardError;
}

void expectOutcome(const ScriptCase& test) {
  std::string expected = test.expected;
  if (expected.empty() || expected.back() == '\n') expectDump(test);
  else expectError(test);
}

}  // namespace torvane::testing
