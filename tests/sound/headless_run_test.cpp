// Sound through the headless command line: timing on the virtual clock as the dumps show it.

#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

TEST(SoundHeadless, FadesAndCdChangesTakeTheirVirtualTime) {
  GameFolder game;
  game.writeBytes("m.wav", wavOfMilliseconds(3000));
  game.writeBytes("cd/track02.wav", wavOfMilliseconds(3000));
  game.writeBytes("cd/track03.wav", wavOfMilliseconds(3000));
  game.writeScript("0.txt", gameScript("bgmfadeout 800\nbgm \"m.wav\"\nresettimer\nbgmstop\ngettimer %1\n"
                                       "play \"*2\"\nresettimer\nplay \"*3\"\ngettimer %2\ngetcdvol %3\nend"));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  auto dump = result.dump();
  EXPECT_GE(std::stoi(dump["%1"]), 800);
  EXPECT_LE(std::stoi(dump["%1"]), 815);
  // The CD fade: 99 steps of 10 ms, then a second before the new track.
  EXPECT_GE(std::stoi(dump["%2"]), 1990);
  EXPECT_LE(std::stoi(dump["%2"]), 2005);
  EXPECT_EQ(dump["%3"], "65535");
}

TEST(SoundHeadless, AMissingSoundIsTheLoadError) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("dwave 2,\"se\\nothing.wav\"\nend"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("ロードエラー: ファイルse\\nothing.wavを開けません。"), std::string::npos)
      << result.standardError;
}

}  // namespace
}  // namespace torvane::testing
