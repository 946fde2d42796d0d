#pragma once
// The sound subsystem's state: what music plays (the part a save stores), the volumes, the
// switches, the CD player and the channel mixer.

#include "platform/audio.h"
#include "sound/midi_song.h"
#include "sound/mixer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::sound {

// The movie's sound, mixed into the music stream's frames.
struct SoundHooks {
  void (*mixMovieSound)(Engine&, int16_t* stereo, int frames) = nullptr;
};

// What music plays now; names in Shift-JIS as the script gave them, empty and −1 for nothing.
struct MusicState {
  std::string midiFile;
  bool midiLoop = false;
  std::string waveFile;  // the wave channel
  bool waveLoop = false;
  int cdTrack = -1;
  bool cdLoop = false;
  std::string mp3File;  // the music player
  bool mp3Loop = false;
  bool mp3Saved = false;
  std::string loopIntroFile;
  std::string loopLoopFile;
};

// Attenuations 0 (loudest) … 100 (silent). `currentMusicAttenuation` is shared with the sound
// worker: read and write it under the mixer's lock.
struct Volumes {
  int voiceAttenuation = 0;
  int effectAttenuation = 0;
  int musicAttenuation = 0;
  int currentMusicAttenuation = 0;
};

struct SoundSwitches {
  bool soundEffectsOn = true;
  bool waveDemoMode = false;
  bool stopWaveOnClick = false;
  bool mp3VoiceMode = false;
  int musicFadeInMs = 0;
  int musicFadeOutMs = 0;
  int musicDucking = 0;
  bool musicSliderDisabled = false;
  bool noDv = false;
};

// CD tracks come from files cd/trackNN.* in the game folder.
struct CdPlayer {
  bool cdAudioOn = true;
  std::string cdDrive;  // empty for the default device, else a drive root such as D:\ (at most 11 bytes)
  bool deviceOpen = false;
  int trackCount = 0;
  bool playing = false;
  bool openFailed = false;
  int fadeOutMs = 1000;
  bool fadeOff = false;
  int missedPolls = 0;
  int restoreVolume = -1;
  int volume = 65535;  // the tracks' gain in the device's units, 0 … 65535
  int missingTrackWarned = 0;  // the track whose file was last reported missing
};

// A music fade in progress, stepped by the 10 ms sound tick.
struct MusicFade {
  enum class Kind { None, In, Out } kind = Kind::None;
  int fromAttenuation = 0;
  int toAttenuation = 0;
  uint32_t startMs = 0;
  uint32_t durationMs = 0;
  bool stopsMusicPlayer = false;
  bool stopsLoopMusic = false;
};

inline constexpr int kMaxSoundPressPlugins = 50;

struct SoundState {
  MusicState music;
  Volumes volumes;
  SoundSwitches switches;
  CdPlayer cd;
  std::vector<std::string> soundPressPlugins;  // "library|extension", lower case
  bool directSoundRunning = false;
  bool musicPlayerHoldsVoice = false;  // the last file of the music player was an `mv` voice
  MusicFade fade;
  bool inTimerTick = false;  // a restart inside the tick never runs the tick again
  // Stopped with stopMidi, which also clears it; the mixer outlives it.
  std::unique_ptr<MidiSong> midi;
  // Created when the sound starts; the backend pulls its frames from then on.
  std::unique_ptr<Mixer> mixer;
};

}  // namespace torvane::sound
