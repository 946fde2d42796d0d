// The movie's sound as the mixer takes it: on the movie's clock within the sync tolerance,
// skipped when it falls behind, held back in silence when it runs ahead, at the music's volume.

#include "movie/movie_sound.h"

#include <gtest/gtest.h>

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

struct MonoSound : MovieSound {
  MonoSound() { setFormat({kRate, 1}); }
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
  sound.clear();
  EXPECT_EQ(sound.bufferedMs(), 0);
}

}  // namespace
}  // namespace torvane::movie
