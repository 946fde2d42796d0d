// The bundled demo plays headlessly and shows the lines its script builds; it then waits for
// the player to close the window.

#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace torvane::testing {
namespace {

TEST(Demo, PlaysItsLoopUserCommandAndSplit) {
  GameFolder game;
  // A copy, so that the run writes nothing into the source tree.
  std::filesystem::copy(TORVANE_DEMO_FOLDER, game.path(), std::filesystem::copy_options::recursive);
  RunResult result = runHeadless(game, {.extraArguments = {"--time-limit", "30000"}, .killAfterSeconds = 180});
  ASSERT_EQ(result.status, 3) << result.standardError;
  EXPECT_EQ(result.text,
            "ようこそ、Torvane のデモへ。\n"
            "１回目の繰り返しです。\n"
            "２回目の繰り返しです。\n"
            "３回目の繰り返しです。\n"
            "太郎さん、こんにちは。点数は７０点です。\n"
            "果物はりんごとみかんとぶどうです。\n"
            "この窓は閉じるボタンで、確かめてから閉じます。\n");
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(Demo, EndsWhenThePlayerConfirmsTheClose) {
  GameFolder game;
  std::filesystem::copy(TORVANE_DEMO_FOLDER, game.path(), std::filesystem::copy_options::recursive);
  RunResult result = runHeadless(game, {.input = "+100 close\n+0 answer yes\n"});
  EXPECT_EQ(result.status, 0) << result.standardError;
}

}  // namespace
}  // namespace torvane::testing
