#pragma once
// The sound channels and their mixing: 52 DirectSound channels (0 voice, 1 … 49 effects, 50 and
// 51 the loop music's intro and loop) and one channel each for the wave channel, the music
// player, the CD tracks and MIDI. The backend pulls frames on its own thread (or on virtual time) and
// runs the sound worker's turns; the script thread changes the channels under the same lock.

#include "platform/audio.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>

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
inline constexpr int kMidiChannel = 55;
inline constexpr int kMixerChannels = 56;

struct MixChannel {
  std::shared_ptr<const platform::PcmSound> sound;  // null: nothing loaded
  size_t position = 0;                              // next frame to play
  size_t ringPosition = 0;  // looping: the next frame of the last pass's ring-out (0: none)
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

// Every public method takes the mixer's lock for its whole work, so that the backend's thread
// and the sound worker see a channel change as one step; the state itself is private.
class Mixer : public platform::AudioSource {
 public:
  Mixer(Volumes& volumes, SoundSwitches& switches) : volumes_(volumes), switches_(switches) {}

  void render(int16_t* stereo, int frames) override;
  void workerTurn(uint32_t nowMs) override;
  std::optional<uint32_t> workerQuietMs(uint32_t nowMs) override;

  // --- one channel ---
  void load(int channel, std::shared_ptr<const platform::PcmSound> sound);
  // As load, with the gain of the attenuation the channel was last given.
  void loadAtLastAttenuation(int channel, std::shared_ptr<const platform::PcmSound> sound);
  void start(int channel, bool loop);  // from the channel's current position
  void startAtAttenuation(int channel, int attenuation, bool loop);
  void play(int channel, std::shared_ptr<const platform::PcmSound> sound, bool loop);  // load and start
  void playAtGain(int channel, std::shared_ptr<const platform::PcmSound> sound, float gain, bool loop);
  void stop(int channel);  // stops and releases the sound
  bool loaded(int channel) const;
  bool playing(int channel) const;
  void setAttenuation(int channel, int attenuation);  // DirectSound units
  void setGain(int channel, float gain);
  // A one-shot sound still sounding; a finished one is released on the way.
  bool isPlayingOnce(int channel);
  // A copy of the channel's state as it is now.
  MixChannel channel(int channel) const;

  // --- the DirectSound channels together ---
  void stopLoopingChannels();
  // Finished one-shot sounds are let go of, up to kLastOneShotChannel.
  void releaseFinishedOneShots();
  // The voice channel or a one-shot wave sounds.
  bool voiceSounds();

  // --- music ---
  // The music volume on the loop music and the music player; the music attenuation in force
  // changes too unless the music player carries voices.
  void setMusicVolume(int attenuation);
  // `bgmvol`: the music's set attenuation and the one in force.
  void setMusicAttenuation(int attenuation);
  int currentMusicAttenuation() const;
  // The voice, effects and music volumes, each put into 0 … 100, on their channels.
  void applyVolumes();
  // Starts the music player's channel: silent when a fade-in is to bring it up, else at the
  // music volume in force (the voice volume while it carries voices). Gives the music volume
  // in force, where a fade-in ends.
  int startMusicPlayer(std::shared_ptr<const platform::PcmSound> sound, bool silent, bool loop);
  // The music player's sound reached its end.
  bool musicPlayerEnded() const;
  // The intro, then the loop started at the very frame the intro ends.
  void startLoopMusic(std::shared_ptr<const platform::PcmSound> intro, std::shared_ptr<const platform::PcmSound> loop);
  void stopLoopMusic();
  LoopMusic loopMusicState() const;
  // When the music player or the loop music (as asked) sounds and fades are set, a fade-out
  // begins: ducking holds off, and the attenuation it starts from is given. None otherwise.
  std::optional<int> beginFadeOut(bool musicPlayer, bool loopMusic, bool fadesSet);
  // The fade-out is over: the music volume goes back to `attenuation`.
  void endFadeOut(int attenuation);
  // The music player's sound, or a waiting channel, gives the engine timer's tick work.
  bool tickHasWork(bool musicPlayerRepeats) const;

  // --- switches ---
  // Everything sounds on in silence (the output, MIDI and movies included, is zeros) while set;
  // volumes stay as they are.
  void setMuted(bool muted);
  bool muted() const;
  void setMp3VoiceMode(bool on);
  void setMusicDucking(int ducking);
  // Sound from outside the channels, added to the mixed frames: a playing movie's. While
  // `graphOpen` is set (the movie player's own flag) there is no ducking.
  void addOtherSound(const std::atomic<bool>* graphOpen, std::function<void(int16_t* stereo, int frames)> sound);

 private:
  // Proof that the caller holds `mutex_`: the parts the public methods are made of.
  using Held = std::lock_guard<std::mutex>;
  void load(int channel, std::shared_ptr<const platform::PcmSound> sound, const Held&);
  void start(int channel, bool loop, const Held&);
  void stop(int channel, const Held&);
  void setAttenuation(int channel, int attenuation, const Held&);
  bool isPlayingOnce(int channel, const Held&);
  void setMusicVolume(int attenuation, const Held&);
  bool loopMusicSounds(const Held&) const;

  void mixChannel(MixChannel& channel, int32_t* sum, int frames);
  void mixRingOut(MixChannel& channel, int32_t* sum, int from, int frames);
  void endChannel(MixChannel& channel, int frame);
  bool duckingStep(uint32_t nowMs, const Held&);
  void switchLoopMusic(const Held&);

  mutable std::mutex mutex_;
  std::array<MixChannel, kMixerChannels> channels_;
  bool muted_ = false;
  LoopMusic loopMusicState_ = LoopMusic::None;
  bool musicFadeOutRunning_ = false;
  const std::atomic<bool>* movieGraphOpen_ = nullptr;
  std::function<void(int16_t* stereo, int frames)> otherSound_;
  Volumes& volumes_;
  SoundSwitches& switches_;
  uint32_t lastDuckStep_ = 0;
};

}  // namespace torvane::sound
