#pragma once
// Tables of small scripts checked by their variable dump or their error.

#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane::testing {

// A script with its expected outcome: either a variable dump or the first stderr line of its
// error ("TITLE: MESSAGE").
struct ScriptCase {
  const char* name;
  const char* define;
  const char* body;
  const char* expectedDump;   // null when an error is expected
  const char* expectedError;  // null when the run must end normally
};

inline std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

inline void checkScriptCase(const ScriptCase& test) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  RunResult result = runHeadless(game);
  if (test.expectedError) {
    EXPECT_EQ(result.status, 1) << result.standardError;
    EXPECT_EQ(firstLine(result.standardError), test.expectedError);
  } else {
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, test.expectedDump);
  }
}

inline std::string caseName(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

}  // namespace torvane::testing
