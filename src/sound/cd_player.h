#pragma once
// CD audio from files: track n plays from the first existing of cd/trackNN.ogg, .mp3, .wav and
// .flac in the game folder; the number of tracks is the highest NN there.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::sound {

// `play` and `playonce` with "*n", loading a save and the menu: track 0 stops.
void cdPlay(Engine& engine, int track, bool loop);
// Stops the track (fading out unless fades are off) and forgets it.
void cdStop(Engine& engine);
void cdClose(Engine& engine);
bool cdIsPlaying(Engine& engine);
void cdTimerTick(Engine& engine);
// The menu's CD on and off.
void cdAudioSwitch(Engine& engine, bool on);
// The drive dialog's choice (kept for saves and envdata; at most 11 bytes).
void cdSetDrive(Engine& engine, const std::string& drive);
void setCdVolume(Engine& engine, int volume);
int getCdVolume(const Engine& engine);

}  // namespace torvane::sound
