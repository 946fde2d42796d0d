// The English demo played through to its end in both ways of its choice: every page wraps into
// the window (an overflow would be a script error), the text reaches the last line, the ending
// is remembered, and the check finds nothing wrong in the script.

#include "check/script_check.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

struct Ending {
  const char* name;
  int choiceLine;  // which line of the window the click picks
  const char* lastWords;
};

class EnglishDemo : public ::testing::TestWithParam<Ending> {};

TEST_P(EnglishDemo, PlaysToItsEnd) {
  const Ending& ending = GetParam();
  GameFolder game;
  fs::copy(TORVANE_ENGLISH_DEMO_FOLDER, game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The title's Start button, then clicks on the chosen line of the window until the end.
  const int y = 322 + 28 * ending.choiceLine + 10;
  std::string input = "wait click 300 262\n";
  for (int click = 0; click < 150; ++click) input += "+400 click 100 " + std::to_string(y) + "\n";
  input += "+3000 close\n";
  RunOptions options;
  options.input = input;
  RunResult result = runHeadless(game, options);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_NE(result.text.find(ending.lastWords), std::string::npos) << result.text;
  EXPECT_NE(result.text.find("— The End.@\n(Close the window with its close button.)\n"), std::string::npos)
      << result.text;
  EXPECT_NE(result.variables.find("%200=1\n"), std::string::npos) << result.variables;
  EXPECT_NE(result.standardError.find("[message box] Quit: Quit the game?"), std::string::npos) << result.standardError;
}

INSTANTIATE_TEST_SUITE_P(Demo, EnglishDemo,
                         ::testing::Values(Ending{"chasing_the_star", 0, "Zoé's laughter rings out across the night sky."},
                                           Ending{"sitting_down", 1, "Where our shoulders touch, it feels a little warm."}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(EnglishDemo, PassesTheCheck) {
  std::ostringstream report;
  EXPECT_EQ(check::checkGame(TORVANE_ENGLISH_DEMO_FOLDER, report), 0) << report.str();
}

}  // namespace
}  // namespace torvane::testing
