// What the sound worker has to do between turns, and the wake-ups the mixer gives it when the
// state it follows changes.

#include "sound/mixer.h"
#include "sound/sound_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace torvane::sound {
namespace {

std::shared_ptr<const platform::PcmSound> silence(int milliseconds) {
  auto sound = std::make_shared<platform::PcmSound>();
  // The division comes before the doubling, so the count is even and each frame has its two
  // samples.
  sound->samples.assign(static_cast<size_t>(milliseconds) * platform::kAudioRate / 1000 * 2, 0);
  return sound;
}

// The mixer takes volumes and switches in its initialiser, so they stand before it and are built
// first. The wake callback holds this, so the fixture has to stay where it was built.
struct WorkerFixture {
  Volumes volumes;
  SoundSwitches switches;
  Mixer mixer{volumes, switches};
  int wakes = 0;
  WorkerFixture() { mixer.setWorkerWake([this] { ++wakes; }); }
  std::optional<uint32_t> quiet() { return mixer.workerQuietMs(0); }
};

TEST(SoundWorker, HasWorkOnlyWhileItFollowsAVoiceALoopIntroOrAVolumeComingBack) {
  WorkerFixture fixture;
  Mixer& mixer = fixture.mixer;
  EXPECT_EQ(fixture.quiet(), std::nullopt) << "nothing plays";
  fixture.switches.musicDucking = 1;
  EXPECT_EQ(fixture.quiet(), std::nullopt) << "ducking on, no voice";
  mixer.load(kVoiceChannel, silence(30));
  EXPECT_EQ(fixture.quiet(), std::nullopt) << "a voice loaded and never started";
  mixer.start(kVoiceChannel, false);
  ASSERT_TRUE(fixture.quiet().has_value()) << "a voice to duck under and to see end";
  // The three turns, at 20, 40 and 60 ms, end at 6: two steps of attenuation a turn.
  for (uint32_t now = 20; now <= 60; now += 20) mixer.workerTurn(now);
  EXPECT_EQ(fixture.volumes.currentMusicAttenuation, 6);
  // A second of frames outlasts the 30 ms voice, so it ends here before the worker has taken
  // notice.
  mixer.render(nullptr, platform::kAudioRate);
  EXPECT_FALSE(mixer.playing(kVoiceChannel));
  ASSERT_TRUE(fixture.quiet().has_value()) << "ended, not yet released";
  // One turn both releases the ended voice and takes the first step back, from 6 to 4; the turns
  // at 100 and 120 go on to 0.
  mixer.workerTurn(80);
  EXPECT_FALSE(mixer.loaded(kVoiceChannel));
  EXPECT_EQ(fixture.volumes.currentMusicAttenuation, 4);
  ASSERT_TRUE(fixture.quiet().has_value()) << "the music comes back up";
  mixer.workerTurn(100);
  mixer.workerTurn(120);
  EXPECT_EQ(fixture.volumes.currentMusicAttenuation, 0);
  EXPECT_EQ(fixture.quiet(), std::nullopt) << "back at its volume";
  fixture.switches.musicDucking = 0;
  mixer.startLoopMusic(silence(10), silence(30));
  EXPECT_TRUE(fixture.quiet().has_value()) << "the loop's intro plays";
  mixer.render(nullptr, platform::kAudioRate / 50);  // 20 ms: past the intro's end
  mixer.workerTurn(140);
  ASSERT_EQ(mixer.loopMusicState(), sound::LoopMusic::Loop);
  EXPECT_EQ(fixture.quiet(), std::nullopt) << "the loop plays by itself";
}

TEST(SoundWorker, StartsStopsAndVolumesWakeIt) {
  WorkerFixture fixture;
  Mixer& mixer = fixture.mixer;
  mixer.load(3, silence(10));
  // The test does not fix how often load wakes the worker, so the start, the volume change and the
  // stop below are counted from here.
  const int afterLoad = fixture.wakes;
  EXPECT_GE(afterLoad, 1);
  mixer.start(3, false);
  EXPECT_EQ(fixture.wakes, afterLoad + 1);
  mixer.setMusicVolume(40);
  EXPECT_EQ(fixture.wakes, afterLoad + 2);
  mixer.stop(3);
  EXPECT_EQ(fixture.wakes, afterLoad + 3);
  mixer.render(nullptr, 441);
  EXPECT_EQ(fixture.wakes, afterLoad + 3) << "mixing frames changes nothing the worker follows";
}

}  // namespace
}  // namespace torvane::sound
