#include "platform/sdl/sdl_audio.h"

#include "platform/flac_decoder.h"
#include "platform/midi_file.h"
#include "platform/wav_preparation.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>

namespace torvane::platform {

namespace {

constexpr int kDeviceBufferFrames = 512;  // about 12 ms: a voice reaches the device buffer quickly
constexpr const char* kFreepatsConfig = "/etc/timidity/freepats.cfg";

std::mutex mixerMutex;
bool mixerOpen = false;
bool mixerOnDevice = false;

bool openMixerWith(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, 2, kDeviceBufferFrames, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// FluidSynth keeps a song "playing" for seconds after its last note, which breaks loops; the
// built-in Timidity with the freepats patches ends on time.
void chooseMidiSynthesiser() {
  SDL_SetHint("SDL_MIXER_DISABLE_FLUIDSYNTH", "1");
  if (std::filesystem::exists(kFreepatsConfig)) Mix_SetTimidityCfg(kFreepatsConfig);
}

// WAV, OGG, FLAC, MP3 (tagged, or from its first frame header). Anything else is refused before
// the decoder sees it: it would try every decoder it has on the bytes.
bool hasSoundSignature(std::span<const uint8_t> bytes) {
  auto startsWith = [&](const char* magic, size_t at = 0) {
    size_t length = std::strlen(magic);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
  };
  if (startsWith("RIFF") && startsWith("WAVE", 8)) return true;
  if (startsWith("OggS") || startsWith("fLaC") || startsWith("ID3")) return true;
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Interleaved samples of any rate and channel count (up to 8) as the mixer's stereo at its rate.
// The one-shot converter, as the mixer's WAV reader uses it: the streaming one loses the last
// few hundred frames of a resampled sound.
std::shared_ptr<const PcmSound> inMixerFormat(std::span<const int16_t> samples, int channels, int rate,
                                              std::string& reason) {
  SDL_AudioCVT converter;
  if (SDL_BuildAudioCVT(&converter, AUDIO_S16SYS, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 2, kAudioRate) < 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  const size_t bytes = samples.size_bytes();
  if (bytes * static_cast<size_t>(converter.len_mult) > static_cast<size_t>(std::numeric_limits<int>::max())) {
    reason = "too long to convert";
    return nullptr;
  }
  std::vector<uint8_t> buffer(bytes * static_cast<size_t>(converter.len_mult));
  std::memcpy(buffer.data(), samples.data(), bytes);
  converter.buf = buffer.data();
  converter.len = static_cast<int>(bytes);
  if (converter.needed && SDL_ConvertAudio(&converter) < 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  const size_t converted = converter.needed ? static_cast<size_t>(converter.len_cvt) : bytes;
  auto sound = std::make_shared<PcmSound>();
  sound->samples.resize(converted / (2 * sizeof(int16_t)) * 2);
  std::memcpy(sound->samples.data(), buffer.data(), sound->samples.size() * sizeof(int16_t));
  return sound;
}

// FLAC is decoded here, not by the mixer's reader, which trusts the stream header.
std::shared_ptr<const PcmSound> decodeFlacSound(std::span<const uint8_t> bytes, std::string& reason) {
  std::optional<DecodedFlac> decoded = decodeFlac(bytes, reason);
  if (!decoded) return nullptr;
  std::shared_ptr<const PcmSound> sound = inMixerFormat(decoded->samples, decoded->channels, decoded->rate, reason);
  if (sound) reason = decoded->problem;
  return sound;
}

}  // namespace

bool openMixer(bool onDevice) {
  std::lock_guard lock(mixerMutex);
  if (mixerOpen && (mixerOnDevice || !onDevice)) return true;
  if (mixerOpen) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
  }
  chooseMidiSynthesiser();
  // Without a sound card the window still plays on: the dummy driver takes the frames.
  if (onDevice && openMixerWith(nullptr)) {
    mixerOpen = mixerOnDevice = true;
    return true;
  }
  mixerOpen = openMixerWith("dummy");
  mixerOnDevice = false;
  return mixerOpen;
}

void closeMixer() {
  std::lock_guard lock(mixerMutex);
  if (!mixerOpen) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixerOpen = mixerOnDevice = false;
}

std::shared_ptr<const PcmSound> decodeSound(std::span<const uint8_t> bytes, std::string& reason) {
  reason.clear();
  if (!openMixer(false)) {
    reason = std::string("no sound decoder: ") + SDL_GetError();
    return nullptr;
  }
  if (isFlac(bytes)) return decodeFlacSound(bytes, reason);
  if (!hasSoundSignature(bytes)) {
    reason = "not a WAV, OGG, MP3 or FLAC file";
    return nullptr;
  }
  std::vector<uint8_t> file = wavTheDecoderReads(bytes);
  SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  // The stream is closed here: the decoder leaves it open on some of its failures.
  Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
  if (stream) SDL_RWclose(stream);
  if (!chunk) {
    reason = Mix_GetError();
    return nullptr;
  }
  auto sound = std::make_shared<PcmSound>();
  // Whole stereo frames only; an empty sound has no buffer at all.
  sound->samples.resize(chunk->alen / (2 * sizeof(int16_t)) * 2);
  if (!sound->samples.empty())
    std::memcpy(sound->samples.data(), chunk->abuf, sound->samples.size() * sizeof(int16_t));
  Mix_FreeChunk(chunk);
  return sound;
}

namespace {

// The music player sets the synthesiser to full volume (128); decoded whole it keeps its default
// amplification (70), so the song is brought up to the level it has when played.
constexpr double kSynthesiserLevel = 128.0 / 70.0;
// Past the song's end the synthesiser plays on this long at most: every release of the General
// MIDI patches is over by then, and a note that is never released is cut there.
constexpr double kRingOutSeconds = 3.0;
// The decoder leaves the last block of a song it synthesises whole unwritten: the end of the
// ring-out, where nothing sounds any more, is dropped.
constexpr double kUnwrittenSeconds = 0.5;
// Synthesised into memory, a song takes 10 MB a minute.
constexpr double kLongestSongSeconds = 10 * 60;

// The synthesiser's own idea of the song's length, from its events.
std::optional<double> songLength(std::span<const uint8_t> bytes, std::string& reason) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Music* music = stream ? Mix_LoadMUSType_RW(stream, MUS_MID, 1) : nullptr;
  if (!music) {
    reason = stream ? Mix_GetError() : SDL_GetError();
    return std::nullopt;
  }
  double seconds = Mix_MusicDuration(music);
  Mix_FreeMusic(music);
  return seconds;
}

// The samples up to the last one that sounds, but never shorter than the song itself.
size_t soundingFrames(const std::vector<int16_t>& samples, size_t songFrames) {
  size_t frames = samples.size() / 2;
  while (frames > songFrames && samples[frames * 2 - 1] == 0 && samples[frames * 2 - 2] == 0) --frames;
  return frames;
}

}  // namespace

std::shared_ptr<const PcmSound> renderMidi(std::span<const uint8_t> bytes, std::string& reason) {
  if (!openMixer(false)) {
    reason = std::string("no synthesiser: ") + SDL_GetError();
    return nullptr;
  }
  // Only a file whose every track can be followed reaches the synthesiser: it would trust
  // the lengths a damaged one claims.
  std::optional<RingingMidi> ringing = withRingOut(bytes, kRingOutSeconds);
  if (!ringing) {
    reason = "not a MIDI file of format 0 or 1 timed in quarter notes, or a damaged one";
    return nullptr;
  }
  std::span<const uint8_t> song = ringing->bytes;
  std::optional<double> length = songLength(song, reason);
  if (!length) return nullptr;
  // The song is synthesised into memory: a few bytes can claim days of it.
  if (*length > kLongestSongSeconds + kRingOutSeconds) {
    reason = "longer than " + std::to_string(static_cast<int>(kLongestSongSeconds / 60)) + " minutes";
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(song.data(), static_cast<int>(song.size()));
  Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
  if (stream) SDL_RWclose(stream);
  if (!chunk) {
    reason = Mix_GetError();
    return nullptr;
  }
  std::vector<int16_t> samples(chunk->alen / (2 * sizeof(int16_t)) * 2);
  const auto* rendered = reinterpret_cast<const int16_t*>(chunk->abuf);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(std::clamp<long>(std::lround(rendered[i] * kSynthesiserLevel), -32768, 32767));
  Mix_FreeChunk(chunk);
  const auto songFrames = static_cast<size_t>(std::llround(ringing->songSeconds * kAudioRate));
  const auto written =
      static_cast<size_t>(std::llround((ringing->songSeconds + kRingOutSeconds - kUnwrittenSeconds) * kAudioRate));
  samples.resize(std::min(samples.size(), written * 2));
  auto sound = std::make_shared<PcmSound>();
  samples.resize(std::min(soundingFrames(samples, songFrames), samples.size() / 2) * 2);
  sound->samples = std::move(samples);
  sound->loopFrames = songFrames;
  return sound;
}

namespace {

void postMix(void* source, Uint8* stream, int length) {
  static_cast<AudioSource*>(source)->render(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

DeviceAudio::~DeviceAudio() { stop(); }

void DeviceAudio::start(AudioSource& source, std::function<uint32_t()> clock) {
  stop();
  source_ = &source;
  quit_ = false;
  woken_ = false;
  deviceWanted_ = false;
  source.setWorkerWake([this] { wake(); });
  source.setOutputWanted([this] { deviceWanted_ = true; });
  worker_ = std::thread([this, clock = std::move(clock)] { runWorker(clock); });
}

void DeviceAudio::runWorker(const std::function<uint32_t()>& clock) {
  std::unique_lock lock(wakeMutex_);
  while (!quit_) {
    woken_ = false;
    // The source takes its own lock, which its callers hold while they wake the worker.
    lock.unlock();
    source_->workerTurn(clock());
    const std::optional<uint32_t> quiet = source_->workerQuietMs(clock());
    lock.lock();
    auto woken = [this] { return woken_ || quit_; };
    if (quiet)
      wakeUp_.wait_for(lock, std::chrono::milliseconds(std::max<uint32_t>(*quiet, 1)), woken);
    else
      wakeUp_.wait(lock, woken);
  }
}

void DeviceAudio::wake() {
  {
    std::lock_guard lock(wakeMutex_);
    woken_ = true;
  }
  wakeUp_.notify_one();
}

void DeviceAudio::openDeviceIfWanted() {
  if (deviceWanted_ && !deviceOpen_) openDevice();
}

void DeviceAudio::openDevice() {
  if (deviceOpen_ || !openMixer(true)) return;
  if (!source_) return;
  Mix_SetPostMix(postMix, source_);
  deviceOpen_ = true;
}

void DeviceAudio::stop() {
  if (!source_) return;
  {
    std::lock_guard lock(wakeMutex_);
    quit_ = true;
  }
  wakeUp_.notify_one();
  if (worker_.joinable()) worker_.join();
  if (deviceOpen_) Mix_SetPostMix(nullptr, nullptr);
  deviceOpen_ = false;
  source_->setWorkerWake(nullptr);
  source_->setOutputWanted(nullptr);
  source_ = nullptr;
}

}  // namespace torvane::platform
