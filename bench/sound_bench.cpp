// Mixing the sound channels headless: 8 channels of 44.1 kHz stereo for 60 s of audio, in the
// 10 ms slices the headless clock renders, reported as times real time.

#include "sound/mixer.h"
#include "sound/sound_state.h"

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
