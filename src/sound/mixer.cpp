/*
 * Adds the channels into the stereo output and keeps the volumes, the two-part loop music and the
 * ducking of music under a voice. Three paths share the state behind mutex_: render advances the
 * channels, the public methods change them, and workerTurn moves the music volume and the loop
 * music state. Public methods take the lock and call overloads that expect it as `held`, so
 * several parts can run under one lock. A sound is loaded, started, and then either stopped, which
 * releases it, or played out, which sets `ended` and leaves it loaded.
 */
#include "sound/mixer.h"

#include "sound/sound_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvane::sound {

// 2000 millibels are a factor of ten: -1000 gives about 0.32. The cut at -9999 turns the lowest
// value of both scales below into true silence.
float gainOfMillibels(int millibels) {
  if (millibels <= -9999) return 0.0f;
  return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

// Each step takes off a quarter of a decibel, so 99 is -2475, still a gain of about 0.06, and 100
// jumps to silence.
int directSoundMillibels(int attenuation) { return attenuation >= 100 ? -10000 : -25 * attenuation; }

int musicPlayerMillibels(int attenuation) { return attenuation >= 100 ? -9999 : -25 * attenuation; }

// Adds to what the buffer already holds. With a null buffer the channels still advance and end, so
// playback keeps its time without output.
void Mixer::render(int16_t* stereo, int frames) {
  Held held(mutex_);
  // Sums are 32 bits wide, so loud channels can overlap before clamping: 30000 + 30000 is cut to
  // 32767 instead of wrapping. The buffer is kept per thread to save an allocation on each call.
  thread_local std::vector<int32_t> sum;
  if (stereo) sum.assign(static_cast<size_t>(frames) * 2, 0);
  // Channels are mixed in index order, so a chained follower sounds in the same block only when
  // its index is higher than that of the channel it follows.
  for (MixChannel& channel : channels_) mixChannel(channel, stereo ? sum.data() : nullptr, frames);
  if (!stereo) return;
  for (size_t i = 0; i < sum.size(); ++i) stereo[i] = static_cast<int16_t>(std::clamp(stereo[i] + sum[i], -32768, 32767));
  if (otherSound_) otherSound_(stereo, frames);
  // Muting comes last so that it covers otherSound_ too, and the channels have moved on
  // regardless.
  if (muted_) std::fill_n(stereo, static_cast<size_t>(frames) * 2, int16_t{0});
}

namespace {

void addFrames(int32_t* sum, const int16_t* source, int frames, float gain) {
  for (int i = 0; i < frames * 2; ++i) sum[i] += static_cast<int32_t>(source[i] * gain);
}

}  // namespace

void Mixer::mixChannel(MixChannel& channel, int32_t* sum, int frames) {
  // The offset holds for one block only: a follower whose predecessor ended at frame 100 begins at
  // frame 100 here and at 0 in the next block.
  int frame = channel.startOffset;
  channel.startOffset = 0;
  if (!channel.playing || !channel.sound) return;
  // Continues the tail left from an earlier block; a tail that begins in this block is handled at
  // the wrap below.
  mixRingOut(channel, sum, frame, frames);
  // A loop turns back at the end of its pass. With 1000 frames and a pass of 800, frames 800 to
  // 999 sound over the start of the next pass.
  const size_t length = channel.loop ? channel.sound->passFrames() : channel.sound->frames();
  const int16_t* samples = channel.sound->samples.data();
  for (;;) {
    // Tested before the block-full check, so a sound that runs out exactly at the end of a block
    // is ended in this call.
    if (channel.position >= length) {
      // An empty looping sound is ended like a one-shot, as wrapping it would never leave this
      // loop.
      if (channel.loop && length > 0) {
        channel.position = 0;
        // What sounds past the pass rings on under the next one.
        if (length < channel.sound->frames()) {
          channel.ringPosition = length;
          mixRingOut(channel, sum, frame, frames);
        }
      } else {
        endChannel(channel, frame);
        return;
      }
    }
    if (frame >= frames) return;
    int run = static_cast<int>(std::min<size_t>(length - channel.position, static_cast<size_t>(frames - frame)));
    if (sum) addFrames(sum + static_cast<size_t>(frame) * 2, samples + channel.position * 2, run, channel.gain);
    channel.position += static_cast<size_t>(run);
    frame += run;
  }
}

void Mixer::mixRingOut(MixChannel& channel, int32_t* sum, int from, int frames) {
  // Position 0 means there is no tail; a real one starts at the pass length, which is above 0.
  if (channel.ringPosition == 0 || from >= frames) return;
  const size_t length = channel.sound->frames();
  int run = static_cast<int>(std::min<size_t>(length - channel.ringPosition, static_cast<size_t>(frames - from)));
  if (sum)
    addFrames(sum + static_cast<size_t>(from) * 2, channel.sound->samples.data() + channel.ringPosition * 2, run,
              channel.gain);
  channel.ringPosition += static_cast<size_t>(run);
  if (channel.ringPosition >= length) channel.ringPosition = 0;
}

// A chained channel starts at the very frame this one ended.
void Mixer::endChannel(MixChannel& channel, int frame) {
  channel.playing = false;
  // Set only when a sound runs out. stop does not touch the flag, and start clears it.
  channel.ended = true;
  if (channel.next < 0) return;
  MixChannel& follower = channels_[channel.next];
  // The follower always loops, and one without a sound stays silent.
  follower.position = 0;
  follower.loop = true;
  follower.playing = follower.sound != nullptr;
  follower.ended = false;
  follower.startOffset = frame;
  if (follower.playing) ++follower.starts;
}

// --- the parts, with the lock held --------------------------------------------------------------

void Mixer::load(int channel, std::shared_ptr<const platform::PcmSound> sound, const Held& held) {
  // Stopping first clears the ring-out, whose position belongs to the old sound. Gain,
  // lastAttenuation and next survive a load.
  stop(channel, held);
  channels_[channel].sound = std::move(sound);
  channels_[channel].position = 0;
}

// Does not rewind: playback goes on from the position, which load sets to 0. On a channel without
// a sound nothing plays.
void Mixer::start(int channel, bool loop, const Held&) {
  MixChannel& target = channels_[channel];
  target.ended = false;
  target.ringPosition = 0;
  target.loop = loop;
  target.playing = target.sound != nullptr;
  if (target.playing) {
    ++target.starts;
    wantOutput();
  }
  wakeWorker();
}

void Mixer::stop(int channel, const Held&) {
  MixChannel& target = channels_[channel];
  target.playing = false;
  target.loop = false;
  target.sound.reset();
  target.position = 0;
  target.ringPosition = 0;
  // The worker may have no next look planned, so a change of state has to wake it.
  wakeWorker();
}

void Mixer::setAttenuation(int channel, int attenuation, const Held&) {
  // Remembered for loadAtLastAttenuation; gains set directly, as in playAtGain, leave it
  // unchanged.
  channels_[channel].lastAttenuation = attenuation;
  channels_[channel].gain = gainOfMillibels(directSoundMillibels(attenuation));
}

// More than a query: a one-shot that has run out is released here.
bool Mixer::isPlayingOnce(int channel, const Held& held) {
  MixChannel& target = channels_[channel];
  if (!target.sound || target.loop) return false;
  if (target.playing) return true;
  if (target.ended) stop(channel, held);
  return false;
}

void Mixer::setMusicVolume(int attenuation, const Held& held) {
  // In mp3VoiceMode the channels still get the new gain, but the recorded music level stays.
  if (!switches_.mp3VoiceMode) volumes_.currentMusicAttenuation = attenuation;
  setAttenuation(kLoopIntroChannel, attenuation, held);
  setAttenuation(kLoopChannel, attenuation, held);
  channels_[kMusicChannel].gain = gainOfMillibels(musicPlayerMillibels(attenuation));
  wakeWorker();
}

bool Mixer::loopMusicSounds(const Held&) const {
  // Either channel counts, because render starts the loop before the worker moves the state on
  // from Intro.
  return loopMusicState_ != LoopMusic::None && (channels_[kLoopIntroChannel].playing || channels_[kLoopChannel].playing);
}

// --- one channel -----------------------------------------------------------------------------

void Mixer::load(int channel, std::shared_ptr<const platform::PcmSound> sound) {
  Held held(mutex_);
  load(channel, std::move(sound), held);
}

void Mixer::loadAtLastAttenuation(int channel, std::shared_ptr<const platform::PcmSound> sound) {
  Held held(mutex_);
  load(channel, std::move(sound), held);
  setAttenuation(channel, channels_[channel].lastAttenuation, held);
}

void Mixer::start(int channel, bool loop) {
  Held held(mutex_);
  start(channel, loop, held);
}

void Mixer::startAtAttenuation(int channel, int attenuation, bool loop) {
  Held held(mutex_);
  setAttenuation(channel, attenuation, held);
  start(channel, loop, held);
}

void Mixer::play(int channel, std::shared_ptr<const platform::PcmSound> sound, bool loop) {
  Held held(mutex_);
  load(channel, std::move(sound), held);
  start(channel, loop, held);
}

void Mixer::playAtGain(int channel, std::shared_ptr<const platform::PcmSound> sound, float gain, bool loop) {
  Held held(mutex_);
  // Load, gain and start share one lock, so no render can fall between them and play the sound at
  // the old gain.
  load(channel, std::move(sound), held);
  channels_[channel].gain = gain;
  start(channel, loop, held);
}

void Mixer::stop(int channel) {
  Held held(mutex_);
  stop(channel, held);
}

bool Mixer::loaded(int channel) const {
  Held held(mutex_);
  return channels_[channel].sound != nullptr;
}

bool Mixer::playing(int channel) const {
  Held held(mutex_);
  return channels_[channel].playing;
}

void Mixer::setAttenuation(int channel, int attenuation) {
  Held held(mutex_);
  setAttenuation(channel, attenuation, held);
}

void Mixer::setGain(int channel, float gain) {
  Held held(mutex_);
  channels_[channel].gain = gain;
}

bool Mixer::isPlayingOnce(int channel) {
  Held held(mutex_);
  return isPlayingOnce(channel, held);
}

MixChannel Mixer::channel(int channel) const {
  Held held(mutex_);
  // A copy: it does not follow later changes, and it keeps the sound alive while it exists.
  return channels_[channel];
}

// --- the DirectSound channels together --------------------------------------------------------

void Mixer::stopLoopingChannels() {
  Held held(mutex_);
  for (int channel = 0; channel < kDirectSoundChannels; ++channel)
    if (channels_[channel].loop) stop(channel, held);
}

void Mixer::releaseFinishedOneShots() {
  Held held(mutex_);
  for (int channel = 0; channel <= kLastOneShotChannel; ++channel) {
    MixChannel& target = channels_[channel];
    if (target.sound && !target.loop && target.ended && !target.playing) stop(channel, held);
  }
}

bool Mixer::voiceSounds() {
  Held held(mutex_);
  const MixChannel& wave = channels_[kWaveChannel];
  // A one-shot on the wave channel counts as a voice. The second test releases a finished voice as
  // a side effect.
  return (wave.playing && !wave.loop) || isPlayingOnce(kVoiceChannel, held);
}

// --- music -----------------------------------------------------------------------------------

void Mixer::setMusicVolume(int attenuation) {
  Held held(mutex_);
  setMusicVolume(attenuation, held);
}

void Mixer::setMusicAttenuation(int attenuation) {
  Held held(mutex_);
  volumes_.musicAttenuation = attenuation;
  // Written directly because setMusicVolume skips it in mp3VoiceMode.
  volumes_.currentMusicAttenuation = attenuation;
  setMusicVolume(attenuation, held);
}

int Mixer::currentMusicAttenuation() const {
  Held held(mutex_);
  return volumes_.currentMusicAttenuation;
}

void Mixer::applyVolumes() {
  Held held(mutex_);
  Volumes& volumes = volumes_;
  volumes.voiceAttenuation = std::clamp(volumes.voiceAttenuation, 0, 100);
  volumes.effectAttenuation = std::clamp(volumes.effectAttenuation, 0, 100);
  volumes.musicAttenuation = std::clamp(volumes.musicAttenuation, 0, 100);
  setAttenuation(kVoiceChannel, volumes.voiceAttenuation, held);
  // Starts at 1, as channel 0 is the voice channel with its own attenuation.
  for (int channel = 1; channel < kLoopIntroChannel; ++channel)
    setAttenuation(channel, volumes.effectAttenuation, held);
  volumes.currentMusicAttenuation = volumes.musicAttenuation;
  setMusicVolume(volumes.musicAttenuation, held);
}

int Mixer::startMusicPlayer(std::shared_ptr<const platform::PcmSound> sound, bool silent, bool loop) {
  Held held(mutex_);
  const int target = volumes_.currentMusicAttenuation;
  const int startAttenuation = silent ? 100 : switches_.mp3VoiceMode ? volumes_.voiceAttenuation : target;
  load(kMusicChannel, std::move(sound), held);
  channels_[kMusicChannel].gain = gainOfMillibels(musicPlayerMillibels(startAttenuation));
  start(kMusicChannel, loop, held);
  // Returns the music level, not the level it started at: a silent start with the music at 30
  // begins at gain 0 and returns 30, the level to rise to.
  return target;
}

bool Mixer::musicPlayerEnded() const {
  Held held(mutex_);
  const MixChannel& music = channels_[kMusicChannel];
  // stop leaves `ended` set but drops the sound, so the first test keeps a stopped player from
  // counting as ended.
  return music.sound && music.ended;
}

void Mixer::startLoopMusic(std::shared_ptr<const platform::PcmSound> intro,
                           std::shared_ptr<const platform::PcmSound> loop) {
  Held held(mutex_);
  load(kLoopIntroChannel, std::move(intro), held);
  load(kLoopChannel, std::move(loop), held);
  setAttenuation(kLoopIntroChannel, volumes_.currentMusicAttenuation, held);
  setAttenuation(kLoopChannel, volumes_.currentMusicAttenuation, held);
  // Only the intro is started; render starts the loop through this link, without waiting for the
  // worker.
  channels_[kLoopIntroChannel].next = kLoopChannel;
  start(kLoopIntroChannel, false, held);
  loopMusicState_ = LoopMusic::Intro;
}

void Mixer::stopLoopMusic() {
  Held held(mutex_);
  stop(kLoopIntroChannel, held);
  stop(kLoopChannel, held);
  // stop keeps the link, and a later sound ending on the intro channel would otherwise start the
  // loop channel.
  channels_[kLoopIntroChannel].next = -1;
  loopMusicState_ = LoopMusic::None;
}

LoopMusic Mixer::loopMusicState() const {
  Held held(mutex_);
  return loopMusicState_;
}

// Gives the attenuation to fade from, or nothing when no selected music sounds or no fade is set.
// The flag holds ducking back until endFadeOut.
std::optional<int> Mixer::beginFadeOut(bool musicPlayer, bool loopMusic, bool fadesSet) {
  Held held(mutex_);
  const bool audible = (musicPlayer && channels_[kMusicChannel].playing) || (loopMusic && loopMusicSounds(held));
  musicFadeOutRunning_ = audible && fadesSet;
  if (!musicFadeOutRunning_) return std::nullopt;
  return volumes_.currentMusicAttenuation;
}

void Mixer::endFadeOut(int attenuation) {
  Held held(mutex_);
  musicFadeOutRunning_ = false;
  setMusicVolume(attenuation, held);
}

bool Mixer::tickHasWork(bool musicPlayerRepeats) const {
  Held held(mutex_);
  // Music the mixer repeats without a gap never ends; the tick restarts only music that does.
  const MixChannel& music = channels_[kMusicChannel];
  if (musicPlayerRepeats && music.sound && (!music.loop || music.ended)) return true;
  for (int channel = 0; channel <= kLastOneShotChannel; ++channel) {
    const MixChannel& target = channels_[channel];
    // A sound loaded and never started is released by nothing but the script.
    if (target.sound && !target.loop && (target.playing || target.ended)) return true;
  }
  return false;
}

// --- switches --------------------------------------------------------------------------------

void Mixer::setMuted(bool muted) {
  Held held(mutex_);
  muted_ = muted;
}

bool Mixer::muted() const {
  Held held(mutex_);
  return muted_;
}

// The worker reads the switches when it ducks.
void Mixer::setMp3VoiceMode(bool on) {
  Held held(mutex_);
  switches_.mp3VoiceMode = on;
}

void Mixer::setMusicDucking(int ducking) {
  Held held(mutex_);
  switches_.musicDucking = ducking;
  wakeWorker();
}

void Mixer::addOtherSound(const std::atomic<bool>* graphOpen, std::function<void(int16_t* stereo, int frames)> sound) {
  Held held(mutex_);
  // The flag is read through this pointer on later worker turns, so it must outlive its use here.
  movieGraphOpen_ = graphOpen;
  otherSound_ = std::move(sound);
}

// --- the sound worker ------------------------------------------------------------------------

void Mixer::workerTurn(uint32_t nowMs) {
  Held held(mutex_);
  // One job a turn; a postponed loop switch is not heard, since render has already started a
  // chained loop.
  if (duckingStep(nowMs, held)) return;
  switchLoopMusic(held);
}

// The worker looks every half period while the loop music waits for its intro to end, or while
// ducking has a voice to follow (to its end, which the mixer's render reaches on its own) or
// a volume to bring back; otherwise only a change of the state (start, stop, volume) gives it work.
std::optional<uint32_t> Mixer::workerQuietMs(uint32_t) {
  Held held(mutex_);
  constexpr uint32_t kLook = platform::kWorkerPeriodMs / 2;
  if (loopMusicState_ == LoopMusic::Intro) return kLook;
  if (!switches_.musicDucking) return std::nullopt;
  const MixChannel& voice = channels_[kVoiceChannel];
  // An ended voice still counts, so the worker gets the turn in which isPlayingOnce releases it.
  const bool voiceHeld = voice.sound && !voice.loop && (voice.playing || voice.ended);
  if (voiceHeld || volumes_.currentMusicAttenuation != volumes_.musicAttenuation) return kLook;
  return std::nullopt;
}

// While a voice plays on channel 0 the music drops to half its loudness, two steps at a time,
// and comes back the same way afterwards.
bool Mixer::duckingStep(uint32_t nowMs, const Held& held) {
  if (!switches_.musicDucking || (movieGraphOpen_ && *movieGraphOpen_) || musicFadeOutRunning_) return false;
  // Steps lie at least 9 ms apart. The unsigned difference stays right when the millisecond clock
  // wraps.
  if (nowMs - lastDuckStep_ <= 8) return false;
  const int setLoudness = 100 - volumes_.musicAttenuation;
  int current = volumes_.currentMusicAttenuation;
  if (isPlayingOnce(kVoiceChannel, held)) {
    // With the music at 20, loudness 80, the attenuation climbs 22, 24 and so on until 60, where
    // loudness 40 is half.
    if (100 - current <= setLoudness / 2) return false;
    current += 2;
    // Catches an overshoot at very quiet settings: from 99 a step gives 101, which becomes 100.
    if (100 - current < setLoudness / 4) current = 100 - setLoudness / 2;
  } else {
    if (current == volumes_.musicAttenuation) return false;
    // Stops exactly at the set level: from 22 towards 21 the result is 21, not 20.
    current = std::max(current - 2, volumes_.musicAttenuation);
  }
  setMusicVolume(current, held);
  lastDuckStep_ = nowMs;
  return true;
}

// The mixer starts the loop itself at the frame the intro ends; here the state follows, and a
// loop whose intro could not be loaded starts at once.
void Mixer::switchLoopMusic(const Held& held) {
  if (loopMusicState_ != LoopMusic::Intro) return;
  MixChannel& intro = channels_[kLoopIntroChannel];
  if (intro.sound && intro.playing && !intro.loop) return;
  stop(kLoopIntroChannel, held);
  MixChannel& loop = channels_[kLoopChannel];
  // Usually the loop is already running; starting it here is for an intro that never played and so
  // never reached endChannel.
  if (!loop.playing) start(kLoopChannel, true, held);
  loopMusicState_ = LoopMusic::Loop;
}

}  // namespace torvane::sound
