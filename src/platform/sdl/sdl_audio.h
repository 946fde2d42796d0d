#pragma once
// The mixer library behind both backends: it decodes sound files and MIDI everywhere, and in
// the window its device pulls the engine's mixed frames.

#include "platform/audio.h"

#include <atomic>
#include <functional>
#include <thread>

namespace torvane::platform {

// Opens the mixer once for the process: on the sound device when asked (falling back to the
// dummy driver when there is none), otherwise on the dummy driver, for decoding only.
bool openMixer(bool onDevice);
// Before SDL itself is shut down.
void closeMixer();

// A MIDI song played by the synthesiser on the device.
std::unique_ptr<MidiSong> loadDeviceMidiSong(std::vector<uint8_t> bytes, std::string& reason);
// How long a MIDI file plays (0 when the synthesiser cannot tell); −1 with a reason when it is
// no MIDI file.
double midiDurationSeconds(std::vector<uint8_t> bytes, std::string& reason);

// The device's pull of the engine's frames, and the sound worker's thread.
class DeviceAudio {
 public:
  DeviceAudio() = default;
  ~DeviceAudio();
  DeviceAudio(const DeviceAudio&) = delete;
  DeviceAudio& operator=(const DeviceAudio&) = delete;

  void start(AudioSource& source, std::function<uint32_t()> clock);
  void stop();

 private:
  AudioSource* source_ = nullptr;
  std::atomic<bool> quit_ = false;
  std::thread worker_;
};

}  // namespace torvane::platform
