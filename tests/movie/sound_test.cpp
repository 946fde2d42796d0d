// The movie's sound as the mixer takes it: on the movie's clock within the sync tolerance,
// skipped when it falls behind, held back in silence when it runs ahead, at the music's volume;
// and a real movie's sound decoded and resampled into it.

#include "movie/movie_player.h"
#include "movie/movie_sound.h"
#include "support/movie_files.h"
#include "support/polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace torvane::movie {
namespace {

constexpr int kRate = 1000;  // one frame a millisecond keeps the arithmetic readable

// Mono sound whose sample at movie time t (ms) is t, from `startMs` for `lengthMs`.
SoundChunk timedChunk(int64_t startMs, int lengthMs) {
  SoundChunk chunk{startMs, {}};
  for (int i = 0; i < lengthMs; ++i) chunk.samples.push_back(static_cast<int16_t>(startMs + i));
  return chunk;
}

// The sound as one movie holds it.
struct MonoSound : MovieSound {
  MonoSound() {
    setFormat({kRate, 1});
    claim(this);
  }
  void push(const SoundChunk& chunk) { MovieSound::push(this, chunk); }
  void publishClock(int64_t movieMs) { MovieSound::publishClock(this, movieMs); }
};

std::vector<int16_t> take(MovieSound& sound, int frames, int16_t already = 0) {
  std::vector<int16_t> stream(static_cast<size_t>(frames), already);
  sound.mixInto(stream.data(), frames);
  return stream;
}

TEST(MovieSound, FollowsTheClockWithinTheTolerance) {
  MonoSound sound;
  sound.push(timedChunk(0, 3000));
  sound.publishClock(0);
  EXPECT_EQ(take(sound, 3), (std::vector<int16_t>{0, 1, 2}));
  // The clock jumped a second: what lies more than the tolerance behind it is skipped.
  sound.publishClock(1000);
  std::vector<int16_t> late = take(sound, 1);
  EXPECT_GE(late[0], 1000 - kSyncToleranceMs);
  EXPECT_LE(late[0], 1000 + kSyncToleranceMs);
}

TEST(MovieSound, RunningAheadWaitsInSilence) {
  MonoSound sound;
  sound.push(timedChunk(500, 100));
  sound.publishClock(0);
  EXPECT_EQ(take(sound, 4), (std::vector<int16_t>(4, 0)));
  EXPECT_EQ(sound.positionMs(), 500);
  sound.publishClock(480);
  EXPECT_EQ(take(sound, 2), (std::vector<int16_t>{500, 501}));
}

TEST(MovieSound, NothingPlaysBeforeTheClockRunsOrWhenSilenced) {
  MonoSound sound;
  sound.push(timedChunk(0, 100));
  EXPECT_EQ(take(sound, 2), (std::vector<int16_t>(2, 0)));
  sound.publishClock(0);
  sound.setAttenuation(100);
  EXPECT_EQ(take(sound, 2), (std::vector<int16_t>(2, 0)));
}

TEST(MovieSound, AddsToTheMixWithoutWrappingAndAtTheMusicVolume) {
  MonoSound sound;
  SoundChunk loud{0, std::vector<int16_t>(100, 10000)};
  sound.push(loud);
  sound.publishClock(0);
  EXPECT_EQ(take(sound, 1, 30000), (std::vector<int16_t>{32767}));
  // Attenuation 40 is -10 dB: about 0.316 of the amplitude.
  sound.setAttenuation(40);
  EXPECT_NEAR(take(sound, 1)[0], 3162, 1);
}

TEST(MovieSound, ClockPassingLetsUntakenSoundGo) {
  MonoSound sound;
  sound.push(timedChunk(0, 2000));
  sound.publishClock(1500);
  EXPECT_LE(sound.bufferedMs(), 500 + kSyncToleranceMs);
  sound.release(&sound);
  EXPECT_EQ(sound.bufferedMs(), 0);
}

TEST(MovieSound, OnlyTheNewestMovieIsHeard) {
  MonoSound sound;
  int newer = 0;
  sound.claim(&newer);
  sound.push(timedChunk(0, 100));
  sound.MovieSound::push(&newer, SoundChunk{0, std::vector<int16_t>(100, 7)});
  sound.MovieSound::publishClock(&newer, 0);
  sound.publishClock(50);
  sound.release(&sound);
  EXPECT_EQ(take(sound, 2), (std::vector<int16_t>{7, 7}));
}

TEST(MovieSound, AMoviesToneIsDecodedAheadOfItsPictures) {
  testing::GameFolder game;
  testing::writeMovie(game, "tone.mpg", {.colours = {"0x000000"}, .segmentMs = 2000});
  MovieSound sound;
  sound.setFormat({22050, 1});
  std::string failure;
  auto player = MoviePlayer::open(game.path() / "tone.mpg", 16, 16, sound, failure);
  ASSERT_TRUE(player) << failure;
  // Before the clock runs the worker decodes ahead on its own; this file stores its sound after
  // the pictures of the same moment, so the sound must not be left behind a full picture queue.
  testing::waitUntil([&] { return sound.bufferedMs() >= 250; }, std::chrono::seconds(5));
  ASSERT_GE(sound.bufferedMs(), 250);
  player->advanceTo(0);
  EXPECT_LE(sound.positionMs(), kSyncToleranceMs);
  // The 440 Hz tone, resampled: loud samples of both signs.
  std::vector<int16_t> stream(2205, 0);
  sound.mixInto(stream.data(), 2205);
  auto [low, high] = std::minmax_element(stream.begin(), stream.end());
  EXPECT_LT(*low, -1000);
  EXPECT_GT(*high, 1000);
}

}  // namespace
}  // namespace torvane::movie
