// Mixing the sound channels headless: 8 channels of 44.1 kHz stereo for 60 s of audio, in the
// 10 ms slices the headless clock renders, reported as times real time.

#include "platform/sdl/sdl_audio.h"
#include "sound/mixer.h"
#include "sound/sound_state.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace torvane;

constexpr int kChannels = 8;
constexpr int kSeconds = 60;
constexpr int kSliceFrames = 441;

std::shared_ptr<const platform::PcmSound> noise(int seconds, unsigned seed) {
  auto sound = std::make_shared<platform::PcmSound>();
  sound->samples.resize(static_cast<size_t>(seconds) * platform::kAudioRate * 2);
  std::minstd_rand random(seed);
  for (int16_t& sample : sound->samples) sample = static_cast<int16_t>(static_cast<int>(random() % 16384) - 8192);
  return sound;
}

void mixEightChannels(benchmark::State& state, bool captured) {
  sound::Volumes volumes;
  sound::SoundSwitches switches;
  sound::Mixer mixer(volumes, switches);
  for (int channel = 1; channel <= kChannels; ++channel) {
    // Sounds shorter than the minute, so the loops wrap on the way.
    mixer.load(channel, noise(7 + channel, static_cast<unsigned>(channel)));
    mixer.setAttenuation(channel, channel * 5);
    mixer.start(channel, true);
  }
  std::vector<int16_t> block(kSliceFrames * 2);
  const int slices = kSeconds * platform::kAudioRate / kSliceFrames;
  for (auto _ : state) {
    for (int slice = 0; slice < slices; ++slice) {
      if (captured) std::fill(block.begin(), block.end(), 0);
      mixer.render(captured ? block.data() : nullptr, kSliceFrames);
      mixer.workerTurn(static_cast<uint32_t>(slice * 10));
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["times_real_time"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixEightChannelsIntoABuffer(benchmark::State& state) { mixEightChannels(state, true); }
void BM_AdvanceEightChannelsIntoNothing(benchmark::State& state) { mixEightChannels(state, false); }

BENCHMARK(BM_MixEightChannelsIntoABuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceEightChannelsIntoNothing)->Unit(benchmark::kMillisecond);

// The device's pull, watched: notes when a mixed block first carries sound.
class WatchedSource : public platform::AudioSource {
 public:
  explicit WatchedSource(sound::Mixer& mixer) : mixer_(mixer) {}
  void render(int16_t* stereo, int frames) override {
    mixer_.render(stereo, frames);
    for (int i = 0; i < frames * 2; ++i)
      if (stereo[i] != 0) {
        heard = true;
        return;
      }
  }
  void workerTurn(uint32_t nowMs) override { mixer_.workerTurn(nowMs); }
  std::optional<uint32_t> workerQuietMs(uint32_t nowMs) override { return mixer_.workerQuietMs(nowMs); }
  std::atomic<bool> heard = false;

 private:
  sound::Mixer& mixer_;
};

// From the play command to the first block of the device holding the voice's first samples, with
// the device buffer the window uses (the dummy driver stands in where there is no sound card).
void BM_VoiceStartLatencyOnTheDevice(benchmark::State& state) {
  sound::Volumes volumes;
  sound::SoundSwitches switches;
  sound::Mixer mixer(volumes, switches);
  WatchedSource source(mixer);
  platform::DeviceAudio device;
  device.start(source, [] { return 0u; });
  device.openDevice();  // the window opens it with the game's first sound
  auto voice = noise(1, 7);
  for (auto _ : state) {
    source.heard = false;
    auto start = std::chrono::steady_clock::now();
    mixer.play(sound::kVoiceChannel, voice, false);
    while (!source.heard) std::this_thread::yield();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    mixer.stop(sound::kVoiceChannel);
  }
  device.stop();
}

BENCHMARK(BM_VoiceStartLatencyOnTheDevice)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
