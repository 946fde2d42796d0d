#pragma once
// Small sound files built in memory, and what the channels of a running engine hold.

#include "engine/engine.h"
#include "support/game_folder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvane::testing {

struct WavFormat {
  int rate = 44100;
  int channels = 2;
  int bits = 16;
};

// A PCM WAV file of `frames` frames; every sample is `sample(frame, channel)` (16-bit scale,
// shifted down for 8 bits). A constant 1000 by default.
std::string wavFile(int frames, WavFormat format = {},
                    const std::function<int(int frame, int channel)>& sample = {});
// A WAV of that many milliseconds at 44100 Hz stereo.
std::string wavOfMilliseconds(int milliseconds, int sample = 1000);

// A sound file made by the FFmpeg tool: `seconds` of a 440 Hz tone on the left and 660 Hz on the
// right at 44100 Hz, written with `codecOptions` (such as {"-c:a", "flac"}) as a file of that
// extension.
std::string ffmpegSound(double seconds, const std::vector<std::string>& codecOptions, const std::string& extension);
// The file decoded by the FFmpeg tool into interleaved 16-bit stereo at 44100 Hz: the independent
// reference for the mixer's decoders. A mono file is given the same sample on both sides, as the
// mixer does (the tool's own upmix lowers it by 3 dB).
std::vector<int16_t> ffmpegDecoded(const std::string& bytes, const std::string& extension, bool mono = false);
// The loudness of interleaved samples in decibels of full scale.
double rmsDecibels(const std::vector<int16_t>& samples);

// Short voices under the names the choice and menu tests give to selectvoice and menuselectvoice.
void writeVoices(GameFolder& game);

// A channel's state, read under the mixer's lock (kWaveChannel, kMusicChannel, … of sound/mixer.h).
struct ChannelView {
  bool loaded = false;
  bool playing = false;
  bool loop = false;
  int starts = 0;
  int attenuation = 0;
  float gain = 1.0f;
};
ChannelView channelView(Engine& engine, int channel);

}  // namespace torvane::testing
