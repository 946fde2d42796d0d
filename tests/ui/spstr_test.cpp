// spstr: the action string's letters on the sprite records and the sound channels, and its
// errors.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs one spstr action string over three prepared sprites and returns the finished run, whose
// sprite records, sound channels or error the tests then examine. Sprite 1 starts visible and
// sprites 2 and 3 hidden, so showing and hiding both leave a change to see. The string is pasted
// between quotes in the script, so it must not contain a quote itself.
InProcessRun runActions(const std::string& actions) {
  GameFolder game;
  writeSolidBmp(game, "a.bmp", 8, 8, 0x112233);
  game.writeBytes("click.wav", wavOfMilliseconds(50));
  game.writeScript("0.txt", gameScript("lsp 1,\":c/2,0,3;a.bmp\",0,0\nlsph 2,\":c/2,0,3;a.bmp\",0,0\n"
                                       "lsph 3,\"a.bmp\",5,5\nspstr \"" + actions + "\"\n"));
  return runInProcess(game);
}

// Upper and lower case letters are mixed, with and without spaces between the actions, and all of
// them must be understood.
TEST(Spstr, HidesShowsMovesAndPlays) {
  InProcessRun run = runActions("C1 p2,1 M3,10;20 S0,(click.wav)s4,()");
  // The message is in CP932 and is converted for the test log. The streamed part runs only when
  // the assertion fails, so the error is there to be read.
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  const auto& sprites = run.engine->graphics.sprites;
  EXPECT_EQ(sprites[1].visible, 0);
  EXPECT_EQ(sprites[2].visible, 1);
  EXPECT_EQ(sprites[2].surface.cell, 1);
  // Sprite 3 was loaded hidden at 5,5, so M has to show it as well as move it.
  EXPECT_EQ(sprites[3].visible, 1);
  EXPECT_EQ(sprites[3].x, 10);
  EXPECT_EQ(sprites[3].y, 20);
  // The start count still holds after the 50 millisecond sound has run out, unlike the playing
  // flag.
  EXPECT_EQ(channelView(*run.engine, 0).starts, 1) << "S0,(click.wav)";
  EXPECT_FALSE(channelView(*run.engine, 4).playing) << "s4,() stops channel 4";
}

// The last P has no number and counts as sprite 0, which is why 0 is among the sprites checked.
TEST(Spstr, LeavesSpritesWithoutANameAlone) {
  InProcessRun run = runActions("P7M8,1,1C9P,");
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  for (int number : {0, 7, 8, 9}) {
    EXPECT_TRUE(run.engine->graphics.sprites[static_cast<size_t>(number)].name.empty());
    EXPECT_EQ(run.engine->graphics.sprites[static_cast<size_t>(number)].visible, 0);
  }
}

TEST(Spstr, ReportsBadLettersSoundsAndLongNumbers) {
  // X is no action letter, and S1 lacks the comma before its file. Both messages quote the whole
  // action string, but the one for the 19-digit number quotes just the digits.
  const std::pair<const char*, const char*> cases[] = {
      {"C1X", "拡張ボタン指定が間違っています：C1X"},
      {"S1(a)", "拡張ボタン指定が間違っています：S1(a)"},
      {"P1234567890123456789", "数字が長すぎます。:1234567890123456789"},
  };
  for (const auto& [actions, message] : cases) {
    InProcessRun run = runActions(actions);
    ASSERT_TRUE(run.error) << actions;
    EXPECT_EQ(base::sjisToUtf8(run.error->message), message);
  }
}

}  // namespace
}  // namespace torvane::testing
