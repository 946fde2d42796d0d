/*
 * Makes sounds for tests and measures what became of them. Simple PCM WAV files are written byte
 * by byte in memory, while other formats are encoded and decoded by running the ffmpeg program on
 * files in a `GameFolder`. Decoded sound comes back as interleaved stereo samples, whose level can
 * then be taken in decibels. The state of a mixer channel is copied out under the mixer's lock.
 */
#include "support/sound_fixtures.h"

#include "sound/players.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace torvane::testing {

namespace {

void put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

// Without a `sample` function each sample is 1000. Values are on the 16-bit scale for both depths.
std::string wavFile(int frames, WavFormat format, const std::function<int(int, int)>& sample) {
  const int blockAlign = format.channels * format.bits / 8;
  const uint32_t dataSize = static_cast<uint32_t>(frames) * blockAlign;
  std::string out = "RIFF";
  // The RIFF size leaves out the 8 bytes up to its own end: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's head make 36.
  put32(out, 36 + dataSize);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<uint16_t>(format.channels));
  put32(out, static_cast<uint32_t>(format.rate));
  put32(out, static_cast<uint32_t>(format.rate * blockAlign));
  put16(out, static_cast<uint16_t>(blockAlign));
  put16(out, static_cast<uint16_t>(format.bits));
  out += "data";
  put32(out, dataSize);
  for (int frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < format.channels; ++channel) {
      int value = sample ? sample(frame, channel) : 1000;
      // 8-bit WAV samples are unsigned around 128, so 1000 becomes 3 + 128 = 131 and -32768
      // becomes 0.
      if (format.bits == 8) out.push_back(static_cast<char>((value >> 8) + 128));
      else put16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
  }
  return out;
}

std::string wavOfMilliseconds(int milliseconds, int sample) {
  // Counts 44.1 frames a millisecond, multiplying first to keep the fraction: 20 ms give 882
  // frames, and 5 ms give 220, rounded down.
  return wavFile(milliseconds * 441 / 10, {}, [sample](int, int) { return sample; });
}

std::string ffmpegSound(double seconds, const std::vector<std::string>& codecOptions, const std::string& extension) {
  GameFolder work;
  const std::string duration = std::to_string(seconds);
  std::vector<std::string> arguments = {
      "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + duration,
      "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=" + duration,
      "-filter_complex", "[0][1]join=inputs=2:channel_layout=stereo"};
  // The codec options stand after the inputs and before the output name, so ffmpeg applies them to
  // the output.
  arguments.insert(arguments.end(), codecOptions.begin(), codecOptions.end());
  arguments.push_back((work.path() / ("sound." + extension)).string());
  RunResult run = runProgram("/usr/bin/ffmpeg", arguments, 60);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not make the sound: " + run.standardError);
  return work.readBytes("sound." + extension);
}

std::vector<int16_t> ffmpegDecoded(const std::string& bytes, const std::string& extension, bool mono) {
  GameFolder work;
  work.writeBytes("sound." + extension, bytes);
  // Rate and sample format are fixed here, so the result is 44100 Hz and 16 bits whatever the
  // input had.
  RunResult run = runProgram("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", (work.path() / ("sound." + extension)).string(),
                                                 "-f", "s16le", "-ac", mono ? "1" : "2", "-ar", "44100",
                                                 (work.path() / "decoded.raw").string()},
                             60);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not decode the sound: " + run.standardError);
  const std::string raw = work.readBytes("decoded.raw");
  std::vector<int16_t> decoded(raw.size() / 2);
  std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
  if (!mono) return decoded;
  std::vector<int16_t> stereo;
  // Each mono sample is doubled, 5, 7 becoming 5, 5, 7, 7, so callers get stereo pairs either way.
  for (int16_t sample : decoded) stereo.insert(stereo.end(), {sample, sample});
  return stereo;
}

// The level is relative to full scale: a constant 16384 gives about -6.02. Silence and an empty
// vector give minus infinity, the `max` keeping the latter from dividing by zero.
double rmsDecibels(const std::vector<int16_t>& samples) {
  double energy = 0;
  for (int16_t sample : samples) energy += static_cast<double>(sample) * sample;
  return 10 * std::log10(energy / static_cast<double>(std::max<size_t>(samples.size(), 1)) / (32768.0 * 32768.0));
}

ChannelView channelView(Engine& engine, int channel) {
  sound::Mixer& mix = sound::mixer(engine);
  // The lock is held until the whole view has been copied, so its fields belong to one moment of
  // the mixer.
  std::lock_guard lock(mix.mutex);
  const sound::MixChannel& target = mix.channels[channel];
  return {target.sound != nullptr, target.playing, target.loop, target.starts, target.lastAttenuation, target.gain};
}

// All the files hold the same 20 ms sound, so only their names tell them apart.
void writeVoices(GameFolder& game) {
  for (const char* name : {"open.wav", "over.wav", "click.wav", "cancel.wav", "invalid.wav", "yes.wav", "no.wav"})
    game.writeBytes(name, wavOfMilliseconds(20));
}

}  // namespace torvane::testing
