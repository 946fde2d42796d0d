// The sound commands: MIDI and CD (`play` family), the wave channel, the music player, loop
// music, the DirectSound channels, volumes, fades and switches, and the CD volume.

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"
#include "sound/cd_player.h"
#include "sound/mixer.h"
#include "sound/players.h"
#include "sound/sound_files.h"

namespace torvane::sound {

namespace {

using base::sjis;
using script::expectComma;
using script::readNumExpr;
using script::readStrTerm;

// Scripts count loudness from 0 to 100, the engine counts attenuation, so callers store 100 minus
// this: volume 70 is attenuation 30.
int readVolume(Engine& engine) {
  int32_t volume = readNumExpr(engine);
  if (volume < 0 || volume > 100) script::scriptError(sjis("ボリュームは０～１００です。"), sjis("エラー"));
  return volume;
}

// Takes the comma as well, so the next read begins at the second argument. The number is not
// checked here; the DirectSound functions ignore one outside 0 … 51.
int readChannel(Engine& engine) {
  int32_t channel = readNumExpr(engine);
  expectComma(engine);
  return channel;
}

// --- MIDI and CD -----------------------------------------------------------------------------

void startPlay(Engine& engine, Looping looping) {
  const bool loop = looping == Looping::Yes;
  std::string name = readStrTerm(engine);
  // The empty test guards name[0]. For "*3" the star is cut off and CD track 3 plays.
  if (!name.empty() && name[0] == '*') {
    cdPlay(engine, script::textToNumber(name.substr(1)), loop);
    return;
  }
  // Replaces a running MIDI song, but does not stop a CD track.
  playMidi(engine, name, loop);
}

void playCommand(Engine& engine) { startPlay(engine, Looping::Yes); }
void playonceCommand(Engine& engine) { startPlay(engine, Looping::No); }

// Both are stopped because `play` can have started either.
void playstopCommand(Engine& engine) {
  cdStop(engine);
  stopMidi(engine);
}

void stopCommand(Engine& engine) {
  cdStop(engine);
  stopMidi(engine);
  stopWave(engine);
  // Last, since it may wait out a fade-out; the wave channel is already silent by then. The loop
  // music and the DirectSound channels play on.
  stopMusicPlayer(engine);
}

// --- the wave channel ------------------------------------------------------------------------

void startWave(Engine& engine, Looping looping) {
  // Withdraws the permission left by an earlier voice, so a click does not cut this wave.
  engine.sound.switches.stopWaveOnClick = false;
  playWave(engine, readStrTerm(engine), looping == Looping::Yes);
}

void waveCommand(Engine& engine) { startWave(engine, Looping::No); }
void waveloopCommand(Engine& engine) { startWave(engine, Looping::Yes); }
void wavestopCommand(Engine& engine) { stopWave(engine); }

// --- the music player and loop music ---------------------------------------------------------

// Whether a save records the music, to play it again when loaded.
enum class KeptInSaves { No, Yes };

// An empty name is valid: playMusic then only stops what plays, after its fade-out if one is set.
void startMusic(Engine& engine, Looping looping, KeptInSaves kept) {
  std::string name = readStrTerm(engine);
  // Set here because playMusic does not touch it, and the commands differ in just this flag and
  // the looping.
  engine.sound.music.mp3Saved = kept == KeptInSaves::Yes;
  playMusic(engine, name, looping);
}

void bgmCommand(Engine& engine) { startMusic(engine, Looping::Yes, KeptInSaves::Yes); }
void mp3Command(Engine& engine) { startMusic(engine, Looping::No, KeptInSaves::No); }
void mp3saveCommand(Engine& engine) { startMusic(engine, Looping::No, KeptInSaves::Yes); }
void bgmstopCommand(Engine& engine) { stopMusicPlayer(engine); }

void loopbgmCommand(Engine& engine) {
  std::string intro = readStrTerm(engine);
  expectComma(engine);
  std::string loop = readStrTerm(engine);
  // Called once both names are read, because it may wait for the old loop music to fade. An empty
  // intro only stops that music.
  playLoopMusic(engine, intro, loop);
}

void loopbgmstopCommand(Engine& engine) { stopLoopMusic(engine); }

// --- DirectSound channels --------------------------------------------------------------------

void dwaveCommand(Engine& engine) {
  // Read in a statement of its own: C++ does not fix the order in which call arguments are
  // evaluated, and the channel must be taken from the script before the name.
  int channel = readChannel(engine);
  playOnChannel(engine, channel, readStrTerm(engine), false);
}

void dwaveloopCommand(Engine& engine) {
  // As for `wave`, the click permission is withdrawn; `dwave` leaves it as it is.
  engine.sound.switches.stopWaveOnClick = false;
  int channel = readChannel(engine);
  playOnChannel(engine, channel, readStrTerm(engine), true);
}

void dwaveloadCommand(Engine& engine) {
  int channel = readChannel(engine);
  std::string name = readStrTerm(engine);
  // Unlike `dwave`, a load reports a missing file even under `nodv`.
  if (name.empty()) dsStop(engine, channel);
  else dsLoad(engine, channel, name, false);
}

void startLoaded(Engine& engine, Looping looping) {
  // Read even when nothing will sound, so that the script position moves past the argument.
  int32_t channel = readNumExpr(engine);
  // Plays what `dwaveload` put on the channel, from the channel's current position. While effects
  // are inaudible the sound stays loaded and unstarted.
  if (effectsAudible(engine)) dsPlay(engine, channel, looping == Looping::Yes);
}

void dwaveplayCommand(Engine& engine) { startLoaded(engine, Looping::No); }
void dwaveplayloopCommand(Engine& engine) { startLoaded(engine, Looping::Yes); }
void dwavestopCommand(Engine& engine) { dsStop(engine, readNumExpr(engine)); }

void chvolCommand(Engine& engine) {
  int channel = readChannel(engine);
  int32_t volume = readNumExpr(engine);
  // −1 stops the channel and releases its sound. It has to be tested before the range check, which
  // would report it as an error.
  if (volume == -1) {
    dsStop(engine, channel);
    return;
  }
  if (volume < 0 || volume > 100) script::scriptError(sjis("ボリュームは０～１００です。"), sjis("エラー"));
  // Reaches this channel alone and is not stored among the volumes, so the next start on channels
  // 0 … 49 sets the voice or effect volume again.
  dsSetVolume(engine, channel, 100 - volume);
}

// --- volumes ---------------------------------------------------------------------------------

void voicevolCommand(Engine& engine) {
  // Stored for voices started later; the call below changes the one that may be sounding now.
  engine.sound.volumes.voiceAttenuation = 100 - readVolume(engine);
  dsSetVolume(engine, kVoiceChannel, engine.sound.volumes.voiceAttenuation);
}

void sevolCommand(Engine& engine) {
  engine.sound.volumes.effectAttenuation = 100 - readVolume(engine);
  // Channels 1 … 49. The two loop music channels above them follow the music volume instead.
  for (int channel = 1; channel < kLoopIntroChannel; ++channel)
    dsSetVolume(engine, channel, engine.sound.volumes.effectAttenuation);
}

void bgmvolCommand(Engine& engine) {
  // Goes through the mixer rather than straight into the volumes, because the sound worker uses
  // the music volume too and the change has to happen under the mixer's lock.
  mixer(engine).setMusicAttenuation(100 - readVolume(engine));
}

void getvoicevolCommand(Engine& engine) {
  int variable = script::readNumericVariable(engine, "getvoicevolの第一引数は数字変数です。");
  // The reverse of `voicevol`: a stored attenuation of 30 is given back as 70.
  engine.variables.setNum(variable, 100 - engine.sound.volumes.voiceAttenuation);
}

void getsevolCommand(Engine& engine) {
  int variable = script::readNumericVariable(engine, "getsevolの第一引数は数字変数です。");
  engine.variables.setNum(variable, 100 - engine.sound.volumes.effectAttenuation);
}

void getbgmvolCommand(Engine& engine) {
  int variable = script::readNumericVariable(engine, "getbgmvolの第一引数は数字変数です。");
  // Reports the attenuation in force, not the set one. The two can differ, for instance after a
  // fade step has moved the volume.
  engine.variables.setNum(variable, 100 - currentMusicAttenuation(engine));
}

// --- fades and switches ----------------------------------------------------------------------

void bgmfadeoutCommand(Engine& engine) { engine.sound.switches.musicFadeOutMs = readNumExpr(engine); }
// Used from the next start of the music player on; a fade already running keeps its length. Zero
// or less means no fade-in.
void bgmfadeinCommand(Engine& engine) { engine.sound.switches.musicFadeInMs = readNumExpr(engine); }

void bgmdownmodeCommand(Engine& engine) {
  int32_t ducking = readNumExpr(engine);
  // Set through the mixer so that the worker's ducking step does not see it change halfway.
  mixer(engine).setMusicDucking(ducking);
}

// This switch and the two below are only ever turned on by commands; none in the table turns them
// off.
void delbgmvolCommand(Engine& engine) { engine.sound.switches.musicSliderDisabled = true; }
void modeWaveDemoCommand(Engine& engine) { engine.sound.switches.waveDemoMode = true; }
void nodvCommand(Engine& engine) { engine.sound.switches.noDv = true; }
// Accepted so that scripts using it run on; it reads no arguments and does nothing.
void voltestCommand(Engine&) {}

void dsoundCommand(Engine& engine) {
  engine.sound.directSoundRunning = true;
  // Called for its side effect: it creates the mixer and starts the audio output now instead of at
  // the first sound.
  mixer(engine);
}

void soundpressplginCommand(Engine& engine) {
  std::string entry = readStrTerm(engine);
  // Tested before adding, so the list can hold exactly kMaxSoundPressPlugins entries and the next
  // one is an error.
  if (engine.sound.soundPressPlugins.size() >= kMaxSoundPressPlugins)
    script::scriptError(sjis("Sound press plug-in設定が多すぎます。"), sjis("エラー"));
  engine.sound.soundPressPlugins.push_back(base::lowerAscii(entry));
}

// --- CD volume -------------------------------------------------------------------------------

void cdfadeoutCommand(Engine& engine) { engine.sound.cd.fadeOutMs = readNumExpr(engine); }

void getcdvolCommand(Engine& engine) {
  int variable = script::readNumericVariable(engine, "getcdvolの第一引数は数字変数です。");
  engine.variables.setNum(variable, getCdVolume(engine));
}

void setcdvolCommand(Engine& engine) { setCdVolume(engine, readNumExpr(engine)); }
// Only remembered here. `restorecdvol` applies it on request, and releaseSound at the end of the
// program; −1 means there is nothing to restore.
void setcdrestorevolCommand(Engine& engine) { engine.sound.cd.restoreVolume = readNumExpr(engine); }
void resetcdrestorevolCommand(Engine& engine) { engine.sound.cd.restoreVolume = -1; }

void restorecdvolCommand(Engine& engine) {
  // The remembered volume is kept, so the command can be used again.
  if (engine.sound.cd.restoreVolume != -1) setCdVolume(engine, engine.sound.cd.restoreVolume);
}

using script::kDefinitionOnly;
using script::namesFile;

// Several names can share one handler, as `mp3loop` does with `bgm`, so a change to a handler
// affects all its rows. The number in namesFile counts arguments from 0: it is 0 for `wave`, but 1
// for `dwave`, whose first argument is the channel.
constexpr script::CommandRow kSoundCommands[] = {
    {"play", playCommand},                        // a MIDI file or "*n" a CD track, looping
    {"playonce", playonceCommand},                // the same, once
    {"playstop", playstopCommand},                // stops CD and MIDI
    {"stop", stopCommand},                        // stops CD, MIDI, the wave channel and the music player
    {"wave", waveCommand, namesFile(0)},          // the wave channel, once
    {"waveloop", waveloopCommand, namesFile(0)},  // the wave channel, looping
    {"wavestop", wavestopCommand},
    {"bgm", bgmCommand, namesFile(0)},  // the music player, looping
    {"mp3loop", bgmCommand, namesFile(0)},
    {"mp3", mp3Command, namesFile(0)},  // the music player, once
    {"bgmonce", mp3Command, namesFile(0)},
    {"mp3save", mp3saveCommand},  // once, but stored in saves
    {"bgmsave", mp3saveCommand},
    {"bgmstop", bgmstopCommand},
    {"mp3stop", bgmstopCommand},
    {"loopbgm", loopbgmCommand},  // intro once, then the loop without a gap
    {"loopbgmstop", loopbgmstopCommand},
    {"dwave", dwaveCommand, namesFile(1)},  // a channel 0 … 51, once
    {"dwaveloop", dwaveloopCommand, namesFile(1)},
    {"dwaveload", dwaveloadCommand},
    {"dwaveplay", dwaveplayCommand},
    {"dwaveplayloop", dwaveplayloopCommand},
    {"dwavestop", dwavestopCommand},
    {"chvol", chvolCommand},  // a channel's volume until it is played again
    {"voicevol", voicevolCommand},
    {"defvoicevol", voicevolCommand, kDefinitionOnly},
    {"sevol", sevolCommand},
    {"defsevol", sevolCommand, kDefinitionOnly},
    {"bgmvol", bgmvolCommand},
    {"mp3vol", bgmvolCommand},
    {"defbgmvol", bgmvolCommand, kDefinitionOnly},
    {"defmp3vol", bgmvolCommand, kDefinitionOnly},
    {"getvoicevol", getvoicevolCommand},
    {"getsevol", getsevolCommand},
    {"getbgmvol", getbgmvolCommand},
    {"getmp3vol", getbgmvolCommand},
    {"bgmfadeout", bgmfadeoutCommand},
    {"mp3fadeout", bgmfadeoutCommand},
    {"bgmfadein", bgmfadeinCommand},
    {"mp3fadein", bgmfadeinCommand},
    {"bgmdownmode", bgmdownmodeCommand},  // music at half loudness while a voice plays
    {"delbgmvol", delbgmvolCommand, kDefinitionOnly},
    {"mode_wave_demo", modeWaveDemoCommand, kDefinitionOnly},
    {"nodv", nodvCommand, kDefinitionOnly},
    {"voltest", voltestCommand},
    {"dsound", dsoundCommand, kDefinitionOnly},
    {"soundpressplgin", soundpressplginCommand, kDefinitionOnly},
    {"cdfadeout", cdfadeoutCommand},
    {"getcdvol", getcdvolCommand},
    {"setcdvol", setcdvolCommand},
    {"setcdrestorevol", setcdrestorevolCommand},
    {"resetcdrestorevol", resetcdrestorevolCommand},
    {"restorecdvol", restorecdvolCommand},
};

}  // namespace

}  // namespace torvane::sound

namespace torvane::script {

// The table is private to this source, and this is the way to it. The span stays valid for the
// whole run because the array is static.
std::span<const CommandRow> soundCommands() { return sound::kSoundCommands; }

}  // namespace torvane::script
