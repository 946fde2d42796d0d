#include "support/sound_fixtures.h"

#include "sound/players.h"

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

std::string wavFile(int frames, WavFormat format, const std::function<int(int, int)>& sample) {
  const int blockAlign = format.channels * format.bits / 8;
  const uint32_t dataSize = static_cast<uint32_t>(frames) * blockAlign;
  std::string out = "RIFF";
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
      if (format.bits == 8) out.push_back(static_cast<char>((value >> 8) + 128));
      else put16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
  }
  return out;
}

std::string wavOfMilliseconds(int milliseconds, int sample) {
  return wavFile(milliseconds * 441 / 10, {}, [sample](int, int) { return sample; });
}

ChannelView channelView(Engine& engine, int channel) {
  const sound::MixChannel target = sound::mixer(engine).channel(channel);
  return {target.sound != nullptr, target.playing, target.loop, target.starts, target.lastAttenuation, target.gain};
}

void writeVoices(GameFolder& game) {
  for (const char* name : {"open.wav", "over.wav", "click.wav", "cancel.wav", "invalid.wav", "yes.wav", "no.wav"})
    game.writeBytes(name, wavOfMilliseconds(20));
}

}  // namespace torvane::testing
