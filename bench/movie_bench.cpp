// Decoding a 640 × 480 movie and scaling its pictures into the movie rectangle, headless on one
// core, as times real time ("x_real_time": seconds of movie per second of work): the decoder
// alone, and the whole player (worker thread, pictures taken on virtual time, sound let go as
// the clock passes). Sound drift: where the mixer's sound stands against the movie's clock after
// 60 s of a mixer taking 10 ms a turn on that clock. The upload: a new 640 x 480 picture put on
// the window (SDL's dummy video driver unless DISPLAY names a display), next to a memcpy of the
// frame. The movies are made with the FFmpeg tool.

#include "movie/movie_decoder.h"
#include "movie/movie_player.h"
#include "movie/movie_sound.h"
#include "platform/sdl/sdl_platform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace torvane::movie;
namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSeconds = 20;

// A moving test picture with a tone, so the codec has real work on every frame.
fs::path benchMovie(const std::string& codec, int seconds = kSeconds) {
  fs::path path = fs::temp_directory_path() / ("torvane-bench-" + codec + "-" + std::to_string(seconds) + ".mkv");
  if (fs::exists(path)) return path;
  std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=640x480:r=30:d=" + std::to_string(seconds) +
                        " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) + " -c:v " + codec +
                        " -b:v 2M -c:a mp2 '" + path.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg could not make " + path.string());
  return path;
}

void decodeAndScale(benchmark::State& state, const std::string& codec) {
  fs::path path = benchMovie(codec);
  for (auto _ : state) {
    std::string failure;
    auto decoder = MovieDecoder::open(path, kWidth, kHeight, SoundFormat{}, failure);
    if (!decoder) throw std::runtime_error(failure);
    int pictures = 0;
    for (DecodedItem item = decoder->next(); !std::holds_alternative<EndOfMovie>(item); item = decoder->next())
      pictures += std::holds_alternative<VideoFrame>(item);
    benchmark::DoNotOptimize(pictures);
  }
  state.counters["x_real_time"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void playHeadless(benchmark::State& state, const std::string& codec) {
  fs::path path = benchMovie(codec);
  MovieSound sound;
  for (auto _ : state) {
    std::string failure;
    auto player = MoviePlayer::open(path, kWidth, kHeight, sound, failure);
    if (!player) throw std::runtime_error(failure);
    int64_t clock = 0;
    for (; player->timeLeft(clock).value_or(1) > 0; clock += 5) player->advanceTo(clock);
    benchmark::DoNotOptimize(clock);
  }
  state.counters["x_real_time"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The mixer takes 441 frames (10 ms) a turn while the clock moves 10 ms; after 60 s, how far
// the movie time of the sound it takes next stands from the clock.
void soundDriftAfterOneMinute(benchmark::State& state) {
  fs::path path = benchMovie("mpeg1video", 61);
  MovieSound sound;
  double driftMs = 0;
  for (auto _ : state) {
    std::string failure;
    auto player = MoviePlayer::open(path, kWidth, kHeight, sound, failure);
    if (!player) throw std::runtime_error(failure);
    std::vector<int16_t> stream(441 * 2);
    int64_t clock = 0;
    for (; clock < 60000; clock += 10) {
      player->advanceTo(clock);
      sound.mixInto(stream.data(), 441);
    }
    driftMs = static_cast<double>(sound.positionMs() - clock);
  }
  state.counters["drift_ms"] = driftMs;
}

void uploadPictureToWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  torvane::platform::SdlPlatform window{torvane::platform::TimeLimit(std::nullopt)};
  window.createWindow(kWidth, kHeight);
  window.showWindow();
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * 3 * kHeight, 0x80);
  for (auto _ : state) {
    frame[state.iterations() % frame.size()] ^= 1;
    window.present({frame.data(), kWidth, kHeight, kWidth * 3});
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

void memcpyOfAFrame(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * 3 * kHeight, 0x80), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

BENCHMARK(uploadPictureToWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(memcpyOfAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeAndScale, mpeg1, std::string("mpeg1video"))->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(decodeAndScale, h264, std::string("libx264"))->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(playHeadless, mpeg1, std::string("mpeg1video"))->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(playHeadless, h264, std::string("libx264"))->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(soundDriftAfterOneMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
