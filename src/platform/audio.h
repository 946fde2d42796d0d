#pragma once
// Sound at the platform's edge: decoding files and MIDI songs into PCM, and the output that pulls
// the engine's mixed frames. The engine mixes its channels itself; a backend only asks for
// frames (from the device, or as virtual time passes) and runs the sound worker's turns.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torvane::platform {

inline constexpr int kAudioRate = 44100;
// The sound worker's turn: ducking steps and the loop music's switch are checked this often.
inline constexpr uint32_t kWorkerPeriodMs = 10;

// A whole sound decoded to interleaved 16-bit stereo at kAudioRate.
struct PcmSound {
  std::vector<int16_t> samples;
  // Looping, the sound starts again after this many frames (0: after all of them); what it holds
  // past that rings on over the next pass (a MIDI song's last notes fading).
  size_t loopFrames = 0;
  size_t frames() const { return samples.size() / 2; }
  size_t passFrames() const { return loopFrames > 0 && loopFrames < frames() ? loopFrames : frames(); }
};

// Decodes WAV (PCM, µ-law, A-law, IMA and MS ADPCM), OGG Vorbis, MP3 or FLAC held in memory.
// Null with a reason when the bytes are no sound the decoder reads; a sound that decoded only in
// part (a file cut short) comes with the reason too.
std::shared_ptr<const PcmSound> decodeSound(std::span<const uint8_t> bytes, std::string& reason);

// A MIDI file synthesised whole: it lasts until its last notes have faded, and repeats at the
// song's own end. Null with a reason when the synthesiser reads no song in the bytes.
std::shared_ptr<const PcmSound> renderMidi(std::span<const uint8_t> bytes, std::string& reason);

// What the backend pulls frames from and runs the sound worker's turns on.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` stereo frames to `stereo` (already holding what else plays), or only moves the
  // sounds on when `stereo` is null.
  virtual void render(int16_t* stereo, int frames) = 0;
  // One turn of the sound worker; `nowMs` is the platform's clock.
  virtual void workerTurn(uint32_t nowMs) = 0;
  // How many milliseconds from `nowMs` the worker's turns surely have nothing to do; none when
  // nothing is due until the state changes and `wakeWorker` is called.
  virtual std::optional<uint32_t> workerQuietMs(uint32_t nowMs) = 0;

  // Set by a backend whose worker sleeps between turns: called, it wakes the worker at once.
  void setWorkerWake(std::function<void()> wake) { wake_ = std::move(wake); }
  void wakeWorker() const {
    if (wake_) wake_();
  }
  // Set by a backend that opens its output only once something is to sound: called, from any
  // thread, when a sound starts.
  void setOutputWanted(std::function<void()> wanted) { outputWanted_ = std::move(wanted); }
  void wantOutput() const {
    if (outputWanted_) outputWanted_();
  }

 private:
  std::function<void()> wake_;
  std::function<void()> outputWanted_;
};

}  // namespace torvane::platform
