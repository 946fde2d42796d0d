#pragma once
// The players: DirectSound channels, the wave channel, the music player, MIDI and the loop
// music; volumes, fades, the 10 ms sound tick, and what other subsystems call.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::sound {

class Mixer;
struct MusicState;

// The mixer, started with the backend's output (and the worker) on first use.
Mixer& mixer(Engine& engine);
// Game start: all music stops without fades, the music names are cleared, the sound runs.
void startGame(Engine& engine);
// The end of the program: the backend stops pulling frames.
void releaseSound(Engine& engine);

// Whether sound effects and voices play now (sound on, and not skipping unless demo mode).
bool effectsAudible(const Engine& engine);

// DirectSound channels 0 … 51. `quietUnderNoDv`: a missing file is silent under `nodv`.
bool dsLoad(Engine& engine, int channel, const std::string& name, bool quietUnderNoDv);
void dsPlay(Engine& engine, int channel, bool loop);
void dsStop(Engine& engine, int channel);
void dsSetVolume(Engine& engine, int channel, int attenuation);
// A one-shot sound on the channel that has not ended.
bool dsIsPlaying(Engine& engine, int channel);
void dsStopLooping(Engine& engine);
// `dwave` and the `dv` voices: nothing when effects are inaudible; empty name stops.
void playOnChannel(Engine& engine, int channel, const std::string& name, bool loop);

void playWave(Engine& engine, const std::string& name, bool loop, bool quietUnderNoDv = false);
void stopWave(Engine& engine);

void playMidi(Engine& engine, const std::string& name, bool loop);
void stopMidi(Engine& engine);

enum class Looping { No, Yes };

// The music player: stops what plays (fading out when set), then plays the file.
void playMusic(Engine& engine, const std::string& name, Looping looping);
void stopMusicPlayer(Engine& engine);
void playMusicVoice(Engine& engine, const std::string& name);

void playLoopMusic(Engine& engine, const std::string& intro, const std::string& loop);
void stopLoopMusic(Engine& engine);

void stopAllMusic(Engine& engine, bool withEffects);
// Loading a save: every sound stops at once (fade times treated as 0 and kept), the music
// names are cleared; then the saved music starts again.
void stopAllSoundAtOnce(Engine& engine);
void restartMusic(Engine& engine, const MusicState& saved);
// An `mv` voice sounds on the music player (saves then store no music file).
bool mp3VoicePlaying(Engine& engine);
void setMusicVolume(Engine& engine, int attenuation);
// After the volumes were set from outside (envdata, the volume dialog): each reaches its channels,
// and the music plays at `musicAttenuation`.
void applyVolumes(Engine& engine);
int currentMusicAttenuation(Engine& engine);
// Silences the whole output, or gives it back, leaving every volume, fade and sound running as
// it was (a voice still ends on time, so auto mode goes on).
void setOutputMuted(Engine& engine, bool muted);

// Click voices, choice and menu voices, the lookback's page sound: channel 10 once the
// DirectSound channels run, otherwise the wave channel.
void playSystemSound(Engine& engine, const std::string& name, bool loop = false);
// Auto mode's test: a voice on the wave channel or on channel 0 still sounds.
bool voiceIsPlaying(Engine& engine);
// A left click cuts a `v` voice.
void stopWaveOnClick(Engine& engine);

// The 10 ms sound housekeeping of the engine timer.
void timerTick(Engine& engine);
// Whether the 10 ms tick has anything to do: a fade, looping music or CD that the mixer does not
// repeat by itself to restart at its end, a one-shot sound to release once it ends. Without any of these the engine timer wakes no wait.
bool timerTickHasWork(Engine& engine);

}  // namespace torvane::sound
