/*
 * Carries requests to play, stop and fade sounds to the one Mixer, and records in
 * engine.sound.music what was asked for, so that restartMusic can start it again from a saved
 * copy. A file is loaded into a PcmSound and handed to a mixer channel; MIDI is rendered to one
 * first. All music fades share the single engine.sound.fade: beginFade fills it, timerTick moves
 * it through stepFade, and finishFade empties it. A stop that fades, or a start that fades in,
 * pumps messages until that slot is empty, so it can block its caller for the whole fade.
 */
#include "sound/players.h"

#include "base/scoped_value.h"
#include "base/sjis_text.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "sound/cd_player.h"
#include "sound/mixer.h"
#include "sound/sound_files.h"

#include <algorithm>

namespace torvane::sound {

namespace {

// An OGG sound gets at least a second of buffer, so a short one still lasts a second.
std::shared_ptr<const platform::PcmSound> withOneSecondMinimum(std::shared_ptr<const platform::PcmSound> sound) {
  // Null and long enough sounds come back as the same object; only a shorter one is copied.
  if (!sound || sound->frames() >= static_cast<size_t>(platform::kAudioRate)) return sound;
  auto padded = std::make_shared<platform::PcmSound>(*sound);
  // A frame is two samples, left and right, so one second takes kAudioRate × 2 of them. The added
  // zeros are silence.
  padded->samples.resize(static_cast<size_t>(platform::kAudioRate) * 2, 0);
  return padded;
}

// Script numbers arrive here unchecked. This keeps them off the wave, music, CD and MIDI channels,
// which sit in the same mixer array from 52 up.
bool validChannel(int channel) { return channel >= 0 && channel < kDirectSoundChannels; }

// Cuts without a fade and leaves the recorded file names alone; the callers further up clear
// those.
void stopLoopMusicNow(Engine& engine) { mixer(engine).stopLoopMusic(); }

void stopMusicPlayerNow(Engine& engine) { mixer(engine).stop(kMusicChannel); }

// --- fades -----------------------------------------------------------------------------------

void beginFade(Engine& engine, MusicFade::Kind kind, int from, int to, int durationMs) {
  MusicFade& fade = engine.sound.fade;
  // While skipping, a fade takes an eighth of its time: 2000 ms becomes 250. Under 8 ms it becomes
  // 0, and the next stepFade finishes it before dividing by the duration.
  bool skipping = engine.script.skipMode || loop::skipKeyHeld(engine);
  // The whole slot is replaced, so the two stop flags fall back to their defaults. A fade-out must
  // set them after this call.
  fade = {kind, from, to, engine.platform.milliseconds(), static_cast<uint32_t>(skipping ? durationMs / 8 : durationMs)};
}

void finishFade(Engine& engine) {
  MusicFade& fade = engine.sound.fade;
  // The copy keeps the volumes and stop flags usable after the slot is marked free, which is also
  // what ends waitForFade.
  MusicFade finished = fade;
  fade.kind = MusicFade::Kind::None;
  if (finished.kind == MusicFade::Kind::In) {
    // Sets the exact target, since the last step before it usually falls a little short.
    setMusicVolume(engine, finished.toAttenuation);
    return;
  }
  // A fade-out stops the music and gives back the volume it started from.
  if (finished.stopsMusicPlayer) stopMusicPlayerNow(engine);
  if (finished.stopsLoopMusic) stopLoopMusicNow(engine);
  // Comes after the stops: given back earlier, the volume would let the music be heard loud again
  // for a moment. It also ends the hold on ducking that beginFadeOut began.
  mixer(engine).endFadeOut(finished.fromAttenuation);
}

void stepFade(Engine& engine) {
  MusicFade& fade = engine.sound.fade;
  if (fade.kind == MusicFade::Kind::None) return;
  // An unsigned 32-bit difference stays right when the millisecond counter wraps during a fade.
  uint32_t elapsed = engine.platform.milliseconds() - fade.startMs;
  if (elapsed >= fade.durationMs) {
    finishFade(engine);
    return;
  }
  // Linear in attenuation. From 20 to 100 over 2000 ms, at 500 ms: 80 × 500 / 2000 = 20, so the
  // volume is set to 40. The signed 64-bit type matters for a fade-in, whose distance is negative
  // and would turn into a huge number if multiplied by the unsigned elapsed time.
  int walked = static_cast<int>(static_cast<int64_t>(fade.toAttenuation - fade.fromAttenuation) * elapsed /
                                static_cast<int64_t>(fade.durationMs));
  setMusicVolume(engine, fade.fromAttenuation + walked);
}

// The script waits while the fade runs; the engine timer's sound tick moves it on.
void waitForFade(Engine& engine) {
  while (engine.sound.fade.kind != MusicFade::Kind::None) loop::pumpOne(engine);
}

// Both exists because there is one fade slot: two separate stops would fade one after the other
// instead of together.
enum class Music { Player, Loop, Both };

// Stops the music player and/or the loop music, fading them out together when a fade-out is
// set and something plays.
void fadeOutAndStop(Engine& engine, Music music) {
  const bool musicPlayer = music != Music::Loop;
  const bool loopMusic = music != Music::Player;
  SoundState& sound = engine.sound;
  // A fade-in begun by the sound tick may still be running. Overwriting its slot would lose its
  // target volume, so it is brought to its end first.
  if (sound.fade.kind != MusicFade::Kind::None) finishFade(engine);
  // With the music player in voice mode, stops are cuts.
  const bool fadesSet = sound.switches.musicFadeOutMs > 0 && !sound.switches.mp3VoiceMode;
  // Gives a value only if fades are set and the asked music sounds; otherwise there is nothing to
  // fade and the code below stops at once.
  if (std::optional<int> from = mixer(engine).beginFadeOut(musicPlayer, loopMusic, fadesSet)) {
    beginFade(engine, MusicFade::Kind::Out, *from, 100, sound.switches.musicFadeOutMs);
    sound.fade.stopsMusicPlayer = musicPlayer;
    sound.fade.stopsLoopMusic = loopMusic;
    // By the time this returns, finishFade has stopped the music, so callers may clear the file
    // names.
    waitForFade(engine);
    return;
  }
  if (musicPlayer) stopMusicPlayerNow(engine);
  if (loopMusic) stopLoopMusicNow(engine);
}

// Starts the music player on the file; `blockingFadeIn` is false for the sound tick's restart.
void startMusicPlayer(Engine& engine, bool blockingFadeIn) {
  SoundState& sound = engine.sound;
  std::shared_ptr<const platform::PcmSound> music = loadSound(engine, sound.music.mp3File, {Player::Music});
  // A file that does not load leaves the fade and the volume as they were.
  if (!music) return;
  bool fadeIn = sound.switches.musicFadeInMs > 0 && !sound.switches.mp3VoiceMode;
  // Music shorter than a fade starts again while the fade runs: the fade goes on to its own end,
  // and the music comes back at the fade's present volume.
  const bool fadeGoesOn = sound.fade.kind != MusicFade::Kind::None;
  // Without a fade-in a looping file repeats inside the mixer, without a gap; with one the
  // sound tick starts it again so that the fade-in applies again.
  const int target =
      mixer(engine).startMusicPlayer(std::move(music), fadeIn && !fadeGoesOn, sound.music.mp3Loop && !fadeIn);
  if (!fadeIn || fadeGoesOn) return;
  // Runs from silence to the volume the mixer reported, so the fade ends where a start without one
  // would have begun.
  beginFade(engine, MusicFade::Kind::In, 100, target, sound.switches.musicFadeInMs);
  // The tick's restart must not wait here: timerTick refuses to run inside itself, so the fade
  // would never advance and the wait would never end.
  if (blockingFadeIn) waitForFade(engine);
}

void restartEndedMusic(Engine& engine) {
  SoundState& sound = engine.sound;
  // Stopping clears the name and the loop flag, which keeps stopped music from coming back.
  if (!sound.music.mp3Loop || sound.music.mp3File.empty()) return;
  if (mixer(engine).musicPlayerEnded()) startMusicPlayer(engine, false);
}

}  // namespace

Mixer& mixer(Engine& engine) {
  SoundState& sound = engine.sound;
  // Functions that only ask or tick test sound.mixer themselves first, so that a mere question
  // does not open the audio output.
  if (!sound.mixer) {
    sound.mixer = std::make_unique<Mixer>(sound.volumes, sound.switches);
    engine.movie.sound.setFormat({platform::kAudioRate, 2});
    sound.mixer->setMusicVolume(sound.volumes.currentMusicAttenuation);
    // The mixer keeps a pointer and a reference into the engine, so the engine must outlive it.
    // The backend calls this function while it pulls frames, possibly on its own thread.
    sound.mixer->addOtherSound(&engine.movie.movieGraphOpen, [&engine](int16_t* stereo, int frames) {
      engine.hooks.sound.mixMovieSound(engine, stereo, frames);
    });
    engine.movie.sound.setAttenuation(sound.volumes.currentMusicAttenuation);
    // Last, because frames may be pulled from here on, and volumes and the movie's sound must be
    // in place by then.
    engine.platform.startAudio(*sound.mixer);
  }
  return *sound.mixer;
}

namespace {

void stopAllMusicWithoutFades(Engine& engine) {
  SoundState& sound = engine.sound;
  // With a time of 0 fadeOutAndStop finds no fade set and cuts. Both guards must live until
  // stopAllMusic returns; they then put the script's own times back.
  base::ScopedValue noMusicFade(sound.switches.musicFadeOutMs, 0);
  base::ScopedValue noCdFade(sound.cd.fadeOutMs, 0);
  stopAllMusic(engine, true);
}

}  // namespace

void startGame(Engine& engine) {
  stopAllMusicWithoutFades(engine);
  cdClose(engine);
  engine.sound.music = {};
}

void stopAllSoundAtOnce(Engine& engine) {
  stopAllMusicWithoutFades(engine);
  // stopAllMusic ends only a looping wave and the looping channels. This and the loop below also
  // cut the one-shot sounds.
  stopWave(engine);
  for (int channel = 0; channel < kDirectSoundChannels; ++channel) dsStop(engine, channel);
  cdClose(engine);
  engine.sound.music = {};
}

// `saved` must be a copy, not engine.sound.music itself: each play call below first stops its
// player and clears the matching names there.
void restartMusic(Engine& engine, const MusicState& saved) {
  if (saved.cdTrack != -1) cdPlay(engine, saved.cdTrack, saved.cdLoop);
  if (!saved.midiFile.empty()) playMidi(engine, saved.midiFile, saved.midiLoop);
  // A wave that was playing once is not repeated after a load.
  if (!saved.waveFile.empty() && saved.waveLoop) playWave(engine, saved.waveFile, true);
  if (!saved.mp3File.empty()) {
    playMusic(engine, saved.mp3File, saved.mp3Loop ? Looping::Yes : Looping::No);
    // playMusic leaves this flag alone, so the saved value is carried over by hand.
    engine.sound.music.mp3Saved = saved.mp3Saved;
  }
  if (!saved.loopIntroFile.empty()) playLoopMusic(engine, saved.loopIntroFile, saved.loopLoopFile);
}

bool mp3VoicePlaying(Engine& engine) {
  if (!engine.sound.musicPlayerHoldsVoice || !engine.sound.mixer) return false;
  return mixer(engine).playing(kMusicChannel);
}

void releaseSound(Engine& engine) {
  SoundState& sound = engine.sound;
  if (sound.cd.restoreVolume != -1) setCdVolume(engine, sound.cd.restoreVolume);
  // The song was built on the mixer, so it goes first.
  sound.midi.reset();
  // The backend must stop pulling frames before the mixer it pulls from is destroyed.
  if (sound.mixer) engine.platform.stopAudio();
  sound.mixer.reset();
}

bool effectsAudible(const Engine& engine) {
  const SoundState& sound = engine.sound;
  return sound.switches.soundEffectsOn && (!engine.script.skipMode || sound.switches.waveDemoMode);
}

// --- DirectSound channels --------------------------------------------------------------------

bool dsLoad(Engine& engine, int channel, const std::string& name, bool quietUnderNoDv) {
  if (!validChannel(channel)) return false;
  // Set even if the load fails. From now on playSystemSound uses its own channel instead of the
  // wave channel.
  engine.sound.directSoundRunning = true;
  // Stopped before loading, so a missing file leaves the channel empty rather than playing the old
  // sound.
  dsStop(engine, channel);
  std::shared_ptr<const platform::PcmSound> sound = loadSound(engine, name, {Player::DirectSound, quietUnderNoDv});
  if (!sound) return false;
  if (base::lowerExtension(name) == "ogg") sound = withOneSecondMinimum(std::move(sound));
  mixer(engine).loadAtLastAttenuation(channel, std::move(sound));
  return true;
}

void dsPlay(Engine& engine, int channel, bool loop) {
  if (!validChannel(channel)) return;
  Mixer& mix = mixer(engine);
  const Volumes& volumes = engine.sound.volumes;
  // Each start sets the voice or effect volume anew, which undoes an earlier dsSetVolume on the
  // channel. Channels 50 and 51 keep the gain they have.
  if (channel == kVoiceChannel) mix.startAtAttenuation(channel, volumes.voiceAttenuation, loop);
  else if (channel < kLoopIntroChannel) mix.startAtAttenuation(channel, volumes.effectAttenuation, loop);
  else mix.start(channel, loop);
}

void dsStop(Engine& engine, int channel) {
  if (!validChannel(channel)) return;
  mixer(engine).stop(channel);
}

void dsSetVolume(Engine& engine, int channel, int attenuation) {
  if (!validChannel(channel)) return;
  mixer(engine).setAttenuation(channel, std::clamp(attenuation, 0, 100));
}

bool dsIsPlaying(Engine& engine, int channel) {
  if (!validChannel(channel) || !engine.sound.mixer) return false;
  return mixer(engine).isPlayingOnce(channel);
}

void dsStopLooping(Engine& engine) { mixer(engine).stopLoopingChannels(); }

void playOnChannel(Engine& engine, int channel, const std::string& name, bool loop) {
  if (!validChannel(channel)) return;
  // Tested before audibility, so a script can stop a channel even while skipping.
  if (name.empty()) {
    dsStop(engine, channel);
    return;
  }
  if (!effectsAudible(engine)) return;
  if (dsLoad(engine, channel, name, true)) dsPlay(engine, channel, loop);
}

// --- the wave channel ------------------------------------------------------------------------

void stopWave(Engine& engine) {
  mixer(engine).stop(kWaveChannel);
  engine.sound.music.waveFile.clear();
  engine.sound.music.waveLoop = false;
}

void playWave(Engine& engine, const std::string& name, bool loop, bool quietUnderNoDv) {
  // The old wave ends even when the new one is not going to sound.
  stopWave(engine);
  if (name.empty() || !effectsAudible(engine)) return;
  std::shared_ptr<const platform::PcmSound> sound = loadSound(engine, name, {Player::Wave, quietUnderNoDv});
  // Recorded even if loading failed, and after stopWave, which clears both fields.
  engine.sound.music.waveFile = name;
  engine.sound.music.waveLoop = loop;
  if (!sound) return;
  mixer(engine).play(kWaveChannel, std::move(sound), loop);
}

// --- MIDI --------------------------------------------------------------------------------------

void stopMidi(Engine& engine) {
  if (engine.sound.midi) engine.sound.midi->stop();
  engine.sound.midi.reset();
  engine.sound.music.midiFile.clear();
  engine.sound.music.midiLoop = false;
}

void playMidi(Engine& engine, const std::string& name, bool loop) {
  SoundState& sound = engine.sound;
  stopMidi(engine);
  sound.music.midiFile = name;
  sound.music.midiLoop = loop;
  std::optional<std::vector<uint8_t>> bytes = readSoundFile(engine, name, {Player::Midi});
  if (!bytes) return;
  std::string reason;
  // The song is rendered whole in advance, then plays like any other sound.
  std::shared_ptr<const platform::PcmSound> song = platform::renderMidi(*bytes, reason);
  if (!song) {
    base::warnAboutFile(name, reason);
    return;
  }
  sound.midi = std::make_unique<MidiSong>(mixer(engine), std::move(song));
  sound.midi->play(loop);
}

// --- the music player --------------------------------------------------------------------------

void stopMusicPlayer(Engine& engine) {
  // The names are cleared only afterwards: during the fade-out the tick may need the file name to
  // restart a looping track that is shorter than the fade.
  fadeOutAndStop(engine, Music::Player);
  engine.sound.music.mp3File.clear();
  engine.sound.music.mp3Loop = false;
}

void playMusic(Engine& engine, const std::string& name, Looping looping) {
  stopMusicPlayer(engine);
  engine.sound.musicPlayerHoldsVoice = false;
  if (name.empty()) return;
  engine.sound.music.mp3File = name;
  engine.sound.music.mp3Loop = looping == Looping::Yes;
  startMusicPlayer(engine, true);
}

void playMusicVoice(Engine& engine, const std::string& name) {
  // Voice mode comes first: it rules out fades in playMusic, and the volume set next then leaves
  // the music attenuation in force untouched.
  mixer(engine).setMp3VoiceMode(true);
  setMusicVolume(engine, engine.sound.volumes.voiceAttenuation);
  playMusic(engine, name, Looping::No);
  // Must follow playMusic, which clears this flag.
  engine.sound.musicPlayerHoldsVoice = true;
}

// --- loop music --------------------------------------------------------------------------------

void stopLoopMusic(Engine& engine) {
  fadeOutAndStop(engine, Music::Loop);
  engine.sound.music.loopIntroFile.clear();
  engine.sound.music.loopLoopFile.clear();
}

void playLoopMusic(Engine& engine, const std::string& intro, const std::string& loop) {
  stopLoopMusic(engine);
  if (intro.empty()) return;
  SoundState& sound = engine.sound;
  sound.music.loopIntroFile = intro;
  sound.music.loopLoopFile = loop;
  sound.music.mp3Saved = true;
  std::shared_ptr<const platform::PcmSound> introSound = loadSound(engine, intro, {Player::DirectSound});
  std::shared_ptr<const platform::PcmSound> loopSound = loadSound(engine, loop, {Player::DirectSound});
  sound.directSoundRunning = true;
  // Both sounds are loaded before either starts, so no file reading can delay the change from
  // intro to loop.
  mixer(engine).startLoopMusic(std::move(introSound), std::move(loopSound));
}

// --- all of them -------------------------------------------------------------------------------

void stopAllMusic(Engine& engine, bool withEffects) {
  SoundState& sound = engine.sound;
  fadeOutAndStop(engine, Music::Both);
  sound.music.mp3File.clear();
  sound.music.loopIntroFile.clear();
  sound.music.loopLoopFile.clear();
  sound.music.mp3Loop = sound.music.midiLoop = false;
  cdStop(engine);
  stopMidi(engine);
  if (!withEffects) return;
  if (sound.music.waveLoop) stopWave(engine);
  dsStopLooping(engine);
}

void setMusicVolume(Engine& engine, int attenuation) {
  mixer(engine).setMusicVolume(std::clamp(attenuation, 0, 100));
  // A movie's sound plays at the music's volume.
  engine.movie.sound.setAttenuation(std::clamp(attenuation, 0, 100));
}

void setOutputMuted(Engine& engine, bool muted) { mixer(engine).setMuted(muted); }

void applyVolumes(Engine& engine) {
  mixer(engine).applyVolumes();
  engine.movie.sound.setAttenuation(engine.sound.volumes.musicAttenuation);
}

int currentMusicAttenuation(Engine& engine) { return mixer(engine).currentMusicAttenuation(); }

// --- hooks of other subsystems -------------------------------------------------------------

void playSystemSound(Engine& engine, const std::string& name, bool loop) {
  // Unlike playOnChannel, an empty name does nothing here and stops nothing.
  if (name.empty()) return;
  if (engine.sound.directSoundRunning) {
    if (!effectsAudible(engine)) return;
    if (dsLoad(engine, kSystemSoundChannel, name, true)) dsPlay(engine, kSystemSoundChannel, loop);
    return;
  }
  playWave(engine, name, loop, true);
}

bool voiceIsPlaying(Engine& engine) {
  if (!engine.sound.mixer) return false;
  return mixer(engine).voiceSounds();
}

void stopWaveOnClick(Engine& engine) {
  if (!engine.sound.switches.stopWaveOnClick) return;
  // The permission is good for one click; whatever starts a voice has to set it again.
  engine.sound.switches.stopWaveOnClick = false;
  stopWave(engine);
}

void timerTick(Engine& engine) {
  SoundState& sound = engine.sound;
  // A message handled during the tick could bring the timer back here; the nested call is dropped.
  if (sound.inTimerTick || !sound.mixer) return;
  base::ScopedValue inTick(sound.inTimerTick, true);
  sound.mixer->releaseFinishedOneShots();
  cdTimerTick(engine);
  // Before stepFade, so that music restarted in mid-fade gets this tick's volume step too.
  restartEndedMusic(engine);
  stepFade(engine);
}

bool timerTickHasWork(Engine& engine) {
  SoundState& sound = engine.sound;
  if (!sound.mixer) return false;
  if (sound.fade.kind != MusicFade::Kind::None) return true;
  // A looping track the mixer repeats by itself is still playing: the tick only counts the
  // polls that find it stopped.
  if (sound.music.cdLoop && sound.music.cdTrack != -1 && !cdIsPlaying(engine)) return true;
  return sound.mixer->tickHasWork(sound.music.mp3Loop && !sound.music.mp3File.empty());
}

}  // namespace torvane::sound
