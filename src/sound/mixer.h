#pragma once
// The sound channels and their mixing: 52 DirectSound channels (0 voice, 1 … 49 effects, 50 and
// 51 the loop music's intro and loop) and one channel each for the wave channel, the music
// player and the CD tracks. The backend pulls frames on its own thread (or on virtual time) and
// runs the sound worker's turns; the script thread changes the channels under the same lock.

#include "platform/audio.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>

namespace torvane::sound {

struct Volumes;
struct SoundSwitches;

inline constexpr int kDirectSoundChannels = 52;
inline constexpr int kVoiceChannel = 0;
inline constexpr int kSystemSoundChannel = 10;
inline constexpr int kLastOneShotChannel = 48;  // the sound tick releases finished ones up to here
inline constexpr int kLoopIntroChannel = 50;
inline constexpr int kLoopChannel = 51;
inline constexpr int kWaveChannel = 52;
inline constexpr int kMusicChannel = 53;
inline constexpr int kCdChannel = 54;
inline constexpr int kMixerChannels = 55;

struct MixChannel {
  std::shared_ptr<const platform::PcmSound> sound;  // null: nothing loaded
  size_t position = 0;                              // next frame to play
  bool playing = false;
  bool loop = false;
  bool ended = false;  // the end was reached since the channel was last started
  int lastAttenuation = 0;
  float gain = 1.0f;
  // The channel that starts, looping, at the very frame this one ends (the loop music).
  int next = -1;
  int startOffset = 0;  // within the block being mixed, where a chained start begins
  int starts = 0;       // how often a sound was started here
};

// The amplitude factor of a DirectSound volume in hundredths of a decibel.
float gainOfMillibels(int millibels);
// DirectSound channels: −25 × a hundredths of a decibel, −10000 for a = 100.
int directSoundMillibels(int attenuation);
// The music player: −25 × a, −9999 for a = 100.
int musicPlayerMillibels(int attenuation);

// What the loop music (loopbgm) is playing.
enum class LoopMusic { None, Intro, Loop };

class Mixer : public platform::AudioSource {
 public:
  Mixer(Volumes& volumes, const SoundSwitches& switches) : volumes_(volumes), switches_(switches) {}

  void render(int16_t* stereo, int frames) override;
  void workerTurn(uint32_t nowMs) override;
  std::optional<uint32_t> workerQuietMs(uint32_t nowMs) override;

  // Everything below is used with `mutex` held.
  std::mutex mutex;
  std::array<MixChannel, kMixerChannels> channels;

  void load(int channel, std::shared_ptr<const platform::PcmSound> sound);
  void start(int channel, bool loop);  // from the channel's current position
  void stop(int channel);              // stops and releases the sound
  bool loaded(int channel) const { return channels[channel].sound != nullptr; }
  void setAttenuation(int channel, int attenuation);  // DirectSound units
  void setGain(int channel, float gain) { channels[channel].gain = gain; }
  // A one-shot sound still sounding; a finished one is released on the way.
  bool isPlayingOnce(int channel);
  // The music volume on the loop music and the music player; the music attenuation in force
  // changes too unless the music player carries voices.
  void setMusicVolume(int attenuation);

  // Everything sounds on in silence (the output, MIDI and movies included, is zeros) while set;
  // volumes stay as they are.
  bool muted = false;
  LoopMusic loopMusicState = LoopMusic::None;
  bool musicFadeOutRunning = false;
  // Set while a movie's filter graph is open (the movie player's own flag): no ducking then.
  const std::atomic<bool>* movieGraphOpen = nullptr;
  // Sound from outside the channels, added to the mixed frames: a playing movie's.
  std::function<void(int16_t* stereo, int frames)> addOtherSound;

 private:
  void mixChannel(MixChannel& channel, int32_t* sum, int frames);
  void endChannel(MixChannel& channel, int frame);
  bool duckingStep(uint32_t nowMs);
  void switchLoopMusic();

  Volumes& volumes_;
  const SoundSwitches& switches_;
  uint32_t lastDuckStep_ = 0;
};

}  // namespace torvane::sound
