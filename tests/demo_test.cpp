// The bundled demo plays to its end headlessly and shows the lines its script builds.

#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace torvane::testing {
namespace {

TEST(Demo, PlaysItsLoopUserCommandAndSplit) {
  GameFolder game;
  // A copy, so that the run writes nothing into the source tree.
  std::filesystem::copy(TORVANE_DEMO_FOLDER, game.path(), std::filesystem::copy_options::recursive);
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.text,
            "ようこそ、Torvane のデモへ。\n"
            "１回目の繰り返しです。\n"
            "２回目の繰り返しです。\n"
            "３回目の繰り返しです。\n"
            "太郎さん、こんにちは。点数は７０点です。\n"
            "果物はりんごとみかんとぶどうです。\n");
}

}  // namespace
}  // namespace torvane::testing
