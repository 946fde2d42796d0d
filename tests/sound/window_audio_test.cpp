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

TEST(WindowSound, TheDeviceGetsTheLoopMusicWithoutAGap) {
  GameFolder game;
  // 0.5 s holds whole periods of 440 Hz, so the loop goes on the intro's wave exactly; the wave
  // stands above zero, so that a gap would show as a fall to silence.
  game.writeBytes("intro.wav", sine(500));
  game.writeBytes("loop.wav", sine(1000));
  game.writeScript("0.txt", gameScript("loopbgm \"intro.wav\",\"loop.wav\"\nwait 1800\nend"));
  const std::string output = (game.path() / "device.raw").string();
  RunResult result = runProgram("/usr/bin/xvfb-run", {"-a", TORVANE_BINARY, game.path().string()}, 60,
                                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output, "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::ifstream in(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> left;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  size_t start = 0;
  while (start < left.size() && left[start] == 0) ++start;
  ASSERT_GT(left.size(), start + 44100 + 22050) << "at least the intro and a second of the loop";
  int steepest = 0;
  double energy = 0;
  for (size_t i = start; i < start + 44100 + 22050; ++i) {
    steepest = std::max(steepest, std::abs(left[i + 1] - left[i]));
    energy += static_cast<double>(left[i]) * left[i];
  }
  // A sine of amplitude 8000 at 440 Hz moves at most 502 a frame; a gap would fall by 8000.
  EXPECT_LE(steepest, 550);
  EXPECT_NEAR(std::sqrt(energy / (44100 + 22050)), std::sqrt(8000.0 * 8000 * 1.5), 300);
}

}  // namespace
}  // namespace torvane::testing
