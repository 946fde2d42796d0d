// The window's sound path: the device pulls the mixed frames. Under Xvfb the SDL disk driver
// stands for the sound card and writes what the device would play to a file.

#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace torvane::testing {
namespace {

std::string sine(int milliseconds) {
  return wavFile(milliseconds * 441 / 10, {}, [](int frame, int) {
    return 8000 + static_cast<int>(std::lround(8000 * std::sin(2 * M_PI * 440 * frame / 44100.0)));
  });
}

// What the device played: the left channel from the first sound on, and the run's result.
struct DeviceRun {
  RunResult result;
  std::vector<int16_t> left;
};

DeviceRun playInTheWindow(GameFolder& game) {
  const std::string output = (game.path() / "device.raw").string();
  DeviceRun run;
  run.result = runProgram("/usr/bin/xvfb-run", {"-a", TORVANE_BINARY, game.path().string()}, 60,
                          {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output, "ASAN_OPTIONS=detect_leaks=0",
                           // The window file stays with the test's game.
                           "XDG_CONFIG_HOME=" + (game.path() / "user-config").string()});
  std::ifstream in(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  bool started = false;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    started = started || sample != 0;
    if (started) run.left.push_back(sample);
  }
  return run;
}

TEST(WindowSound, TheWorkerThreadDucksTheMusicUnderAVoice) {
  GameFolder game;
  game.writeBytes("intro.wav", wavOfMilliseconds(100, 8000));
  game.writeBytes("loop.wav", wavOfMilliseconds(1000, 8000));
  game.writeBytes("voice/quiet.wav", wavOfMilliseconds(1000, 0));
  game.writeScript("0.txt", gameScript("bgmdownmode 1\nloopbgm \"intro.wav\",\"loop.wav\"\nwait 500\ndvquiet\n"
                                       "wait 3000\nend"));
  DeviceRun run = playInTheWindow(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  ASSERT_GT(run.left.size(), 44100u * 5 / 2);
  auto at = [&](double seconds) { return run.left[static_cast<size_t>(seconds * 44100)]; };
  EXPECT_EQ(at(0.3), 8000) << "full before the voice";
  // Attenuation 50: −12.5 dB, a factor of 0.237.
  EXPECT_NEAR(at(1.3), 1897, 20) << "half loudness under the voice";
  EXPECT_EQ(at(2.4), 8000) << "full again after it";
}

TEST(WindowSound, TheDeviceGetsTheLoopMusicWithoutAGap) {
  GameFolder game;
  // 0.5 s holds whole periods of 440 Hz, so the loop goes on the intro's wave exactly; the wave
  // stands above zero, so that a gap would show as a fall to silence.
  game.writeBytes("intro.wav", sine(500));
  game.writeBytes("loop.wav", sine(1000));
  game.writeScript("0.txt", gameScript("loopbgm \"intro.wav\",\"loop.wav\"\nwait 2500\nend"));
  DeviceRun run = playInTheWindow(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  const std::vector<int16_t>& left = run.left;
  ASSERT_GT(left.size(), 44100u + 22050u) << "at least the intro and a second of the loop";
  int steepest = 0;
  double energy = 0;
  for (size_t i = 0; i < 44100 + 22050; ++i) {
    steepest = std::max(steepest, std::abs(left[i + 1] - left[i]));
    energy += static_cast<double>(left[i]) * left[i];
  }
  // A sine of amplitude 8000 at 440 Hz moves at most 502 a frame; a gap would fall by 8000.
  EXPECT_LE(steepest, 550);
  EXPECT_NEAR(std::sqrt(energy / (44100 + 22050)), std::sqrt(8000.0 * 8000 * 1.5), 300);
}

}  // namespace
}  // namespace torvane::testing
