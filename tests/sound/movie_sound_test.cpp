// A movie's sound reaches the mixed output as the engine plays it, headless on the virtual clock.

#include "support/movie_files.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace torvane::testing {
namespace {

int loudest(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST(MovieSoundInTheMix, TheMoviesToneIsHeardWhileItPlaysAndNotAfter) {
  SoundGame game;
  writeMovie(game.game, "op.mpg", {.colours = {"0xff0000"}, .segmentMs = 1000});
  game.capture = true;
  // A sound effect starts the mixer first, as a game's music or voice would.
  game.file("tick.wav", wavOfMilliseconds(10, 0));
  game.play("dwave 1,\"tick.wav\"\nmpegplay \"op.mpg\",0\nwait 1000");
  ASSERT_EQ(game.error(), "");
  const size_t perSecond = platform::kAudioRate * 2;
  ASSERT_GT(game.captured.size(), perSecond * 3 / 2);
  // The mix holds the tone somewhere in the second the movie played, and silence a while after.
  EXPECT_GT(loudest(game.captured, 0, game.captured.size() - perSecond / 2), 1000);
  EXPECT_EQ(loudest(game.captured, game.captured.size() - perSecond / 2, game.captured.size()), 0);
}

}  // namespace
}  // namespace torvane::testing
