#pragma once
// The mixer library behind both backends: it decodes sound files and MIDI everywhere, and in
// the window its device pulls the engine's mixed frames.

#include "platform/audio.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace torvane::platform {

// Opens the mixer once for the process: on the sound device when asked (falling back to the
// dummy driver when there is none), otherwise on the dummy driver, for decoding only.
bool openMixer(bool onDevice);
// Before SDL itself is shut down.
void closeMixer();

// The device's pull of the engine's frames, and the sound worker's thread, which sleeps until
// its source has work again or wakes it. The device, whose thread runs as long as it is open,
// opens once the source first wants it.
class DeviceAudio {
 public:
  DeviceAudio() = default;
  ~DeviceAudio();
  DeviceAudio(const DeviceAudio&) = delete;
  DeviceAudio& operator=(const DeviceAudio&) = delete;

  void start(AudioSource& source, std::function<uint32_t()> clock);
  void stop();
  // On the thread that decodes sounds, which the mixer's reopening on the device must not race.
  void openDeviceIfWanted();
  // Before a MIDI song is loaded: the synthesiser plays on whatever the mixer has open.
  void openDevice();

 private:
  void runWorker(const std::function<uint32_t()>& clock);
  void wake();

  AudioSource* source_ = nullptr;
  std::mutex wakeMutex_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
  bool quit_ = false;
  std::atomic<bool> deviceWanted_ = false;
  bool deviceOpen_ = false;
  std::thread worker_;
};

}  // namespace torvane::platform
