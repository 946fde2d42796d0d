#include "sound/mixer.h"

#include "sound/sound_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvane::sound {

float gainOfMillibels(int millibels) {
  if (millibels <= -9999) return 0.0f;
  return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

int directSoundMillibels(int attenuation) { return attenuation >= 100 ? -10000 : -25 * attenuation; }

int musicPlayerMillibels(int attenuation) { return attenuation >= 100 ? -9999 : -25 * attenuation; }

void Mixer::render(int16_t* stereo, int frames) {
  std::lock_guard lock(mutex);
  thread_local std::vector<int32_t> sum;
  if (stereo) sum.assign(static_cast<size_t>(frames) * 2, 0);
  for (MixChannel& channel : channels) mixChannel(channel, stereo ? sum.data() : nullptr, frames);
  if (!stereo) return;
  for (size_t i = 0; i < sum.size(); ++i) stereo[i] = static_cast<int16_t>(std::clamp(stereo[i] + sum[i], -32768, 32767));
  if (addOtherSound) addOtherSound(stereo, frames);
  if (muted) std::fill_n(stereo, static_cast<size_t>(frames) * 2, int16_t{0});
}

void Mixer::mixChannel(MixChannel& channel, int32_t* sum, int frames) {
  int frame = channel.startOffset;
  channel.startOffset = 0;
  if (!channel.playing || !channel.sound) return;
  const size_t length = channel.sound->frames();
  const int16_t* samples = channel.sound->samples.data();
  for (;;) {
    if (channel.position >= length) {
      if (channel.loop && length > 0) {
        channel.position = 0;
      } else {
        endChannel(channel, frame);
        return;
      }
    }
    if (frame >= frames) return;
    int run = static_cast<int>(std::min<size_t>(length - channel.position, static_cast<size_t>(frames - frame)));
    if (sum) {
      const int16_t* source = samples + channel.position * 2;
      int32_t* target = sum + static_cast<size_t>(frame) * 2;
      const float gain = channel.gain;
      for (int i = 0; i < run * 2; ++i) target[i] += static_cast<int32_t>(source[i] * gain);
    }
    channel.position += static_cast<size_t>(run);
    frame += run;
  }
}

// A chained channel starts at the very frame this one ended.
void Mixer::endChannel(MixChannel& channel, int frame) {
  channel.playing = false;
  channel.ended = true;
  if (channel.next < 0) return;
  MixChannel& follower = channels[channel.next];
  follower.position = 0;
  follower.loop = true;
  follower.playing = follower.sound != nullptr;
  follower.ended = false;
  follower.startOffset = frame;
  if (follower.playing) ++follower.starts;
}

void Mixer::load(int channel, std::shared_ptr<const platform::PcmSound> sound) {
  stop(channel);
  channels[channel].sound = std::move(sound);
  channels[channel].position = 0;
}

void Mixer::start(int channel, bool loop) {
  MixChannel& target = channels[channel];
  target.ended = false;
  target.loop = loop;
  target.playing = target.sound != nullptr;
  if (target.playing) {
    ++target.starts;
    wantOutput();
  }
  wakeWorker();
}

void Mixer::stop(int channel) {
  MixChannel& target = channels[channel];
  target.playing = false;
  target.loop = false;
  target.sound.reset();
  target.position = 0;
  wakeWorker();
}

void Mixer::setAttenuation(int channel, int attenuation) {
  channels[channel].lastAttenuation = attenuation;
  channels[channel].gain = gainOfMillibels(directSoundMillibels(attenuation));
}

bool Mixer::isPlayingOnce(int channel) {
  MixChannel& target = channels[channel];
  if (!target.sound || target.loop) return false;
  if (target.playing) return true;
  if (target.ended) stop(channel);
  return false;
}

void Mixer::setMusicVolume(int attenuation) {
  if (!switches_.mp3VoiceMode) volumes_.currentMusicAttenuation = attenuation;
  setAttenuation(kLoopIntroChannel, attenuation);
  setAttenuation(kLoopChannel, attenuation);
  setGain(kMusicChannel, gainOfMillibels(musicPlayerMillibels(attenuation)));
  wakeWorker();
}

void Mixer::workerTurn(uint32_t nowMs) {
  std::lock_guard lock(mutex);
  if (duckingStep(nowMs)) return;
  switchLoopMusic();
}

// The worker looks every half period while the loop music waits for its intro to end, or while
// ducking has a voice to follow (to its end, which the mixer's render reaches on its own) or
// a volume to bring back; otherwise only a change of the state (start, stop, volume) gives it work.
std::optional<uint32_t> Mixer::workerQuietMs(uint32_t) {
  std::lock_guard lock(mutex);
  constexpr uint32_t kLook = platform::kWorkerPeriodMs / 2;
  if (loopMusicState == LoopMusic::Intro) return kLook;
  if (!switches_.musicDucking) return std::nullopt;
  const MixChannel& voice = channels[kVoiceChannel];
  const bool voiceHeld = voice.sound && !voice.loop && (voice.playing || voice.ended);
  if (voiceHeld || volumes_.currentMusicAttenuation != volumes_.musicAttenuation) return kLook;
  return std::nullopt;
}

// While a voice plays on channel 0 the music drops to half its loudness, two steps at a time,
// and comes back the same way afterwards.
bool Mixer::duckingStep(uint32_t nowMs) {
  if (!switches_.musicDucking || (movieGraphOpen && *movieGraphOpen) || musicFadeOutRunning) return false;
  if (nowMs - lastDuckStep_ <= 8) return false;
  const int setLoudness = 100 - volumes_.musicAttenuation;
  int current = volumes_.currentMusicAttenuation;
  if (isPlayingOnce(kVoiceChannel)) {
    if (100 - current <= setLoudness / 2) return false;
    current += 2;
    if (100 - current < setLoudness / 4) current = 100 - setLoudness / 2;
  } else {
    if (current == volumes_.musicAttenuation) return false;
    current = std::max(current - 2, volumes_.musicAttenuation);
  }
  setMusicVolume(current);
  lastDuckStep_ = nowMs;
  return true;
}

// The mixer starts the loop itself at the frame the intro ends; here the state follows, and a
// loop whose intro could not be loaded starts at once.
void Mixer::switchLoopMusic() {
  if (loopMusicState != LoopMusic::Intro) return;
  MixChannel& intro = channels[kLoopIntroChannel];
  if (intro.sound && intro.playing && !intro.loop) return;
  stop(kLoopIntroChannel);
  MixChannel& loop = channels[kLoopChannel];
  if (!loop.playing) start(kLoopChannel, true);
  loopMusicState = LoopMusic::Loop;
}

}  // namespace torvane::sound
