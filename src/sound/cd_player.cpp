/*
 * Plays numbered files of the cd folder on one mixer channel as if they were the tracks of a disc.
 * music.cdTrack and music.cdLoop hold what was asked for, with -1 for nothing, while the cd fields
 * hold the state of the imitated drive, so a request outlives switching CD audio off. cdPlay stops
 * the old track, records the new one and hands it to cdPlayTrack, which opens the drive when
 * needed and starts the file. cdTimerTick has to be called regularly, as it restarts a looping
 * track that has fallen silent.
 */
#include "sound/cd_player.h"

#include "base/file_bytes.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "sound/mixer.h"
#include "sound/players.h"
#include "sound/sound_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace torvane::sound {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxCdVolume = 65535;
constexpr int kMaxDriveBytes = 11;
constexpr int kMissedPollsBeforeRestart = 10;

// "trackNN.ext" in any letter case, NN two digits: NN, else 0.
int trackNumberOf(const std::string& fileName) {
  std::string lower = base::lowerAscii(fileName);
  // Eight characters are "track", two digits and the dot, so the indexing below stays inside the
  // name. Track07.OGG gives 7.
  if (lower.size() < 8 || lower.compare(0, 5, "track") != 0 || lower[7] != '.') return 0;
  if (lower[5] < '0' || lower[5] > '9' || lower[6] < '0' || lower[6] > '9') return 0;
  std::string extension = lower.substr(8);
  if (extension != "ogg" && extension != "mp3" && extension != "wav" && extension != "flac") return 0;
  return (lower[5] - '0') * 10 + (lower[6] - '0');
}

int countTracks(Engine& engine) {
  std::optional<fs::path> folder = engine.files.find("cd");
  if (!folder || !fs::is_directory(*folder)) return 0;
  int highest = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error))
    highest = std::max(highest, trackNumberOf(entry.path().filename().string()));
  return highest;
}

std::optional<fs::path> trackFile(Engine& engine, int track) {
  for (const char* extension : {"ogg", "mp3", "wav", "flac"}) {
    char name[32];
    std::snprintf(name, sizeof name, "cd\\track%02d.%s", track, extension);
    if (std::optional<fs::path> path = engine.files.find(name); path && fs::is_regular_file(*path)) return path;
  }
  return std::nullopt;
}

void cdOpen(Engine& engine) {
  CdPlayer& cd = engine.sound.cd;
  // Cleared on each attempt, so a failed open does not block a later one.
  cd.openFailed = false;
  if (!cd.cdAudioOn) return;
  if (cd.deviceOpen) cdClose(engine);
  // A folder of files needs no spinning up, so one look is enough.
  cd.trackCount = countTracks(engine);
  if (cd.trackCount == 0) {
    cd.openFailed = true;
    return;
  }
  cd.deviceOpen = true;
}

// Leaves music.cdTrack alone, so callers can silence the channel and still know which track was
// wanted. cd.playing stays set when a track runs out by itself; cdIsPlaying therefore asks the
// mixer.
void cdStopDevice(Engine& engine) {
  CdPlayer& cd = engine.sound.cd;
  if (!cd.cdAudioOn || !cd.deviceOpen || !cd.playing) return;
  cd.playing = false;
  Mixer& mix = mixer(engine);
  std::lock_guard lock(mix.mutex);
  mix.stop(kCdChannel);
}

void cdPlayTrack(Engine& engine, int track) {
  CdPlayer& cd = engine.sound.cd;
  if (!cd.cdAudioOn) return;
  if (!cd.deviceOpen) cdOpen(engine);
  if (cd.openFailed) return;
  if (cd.playing) cdStopDevice(engine);
  // Track 01 stands for the data track of a game disc.
  if (cd.trackCount == 1) return;
  // A number past the end plays the last track: 12 becomes 9 when trackCount is 9.
  track = std::min(track, cd.trackCount);
  std::optional<fs::path> path = trackFile(engine, track);
  char name[32];
  std::snprintf(name, sizeof name, "cd\\track%02d", track);
  if (!path) {
    // A looping track is tried again every few ticks: one warning is enough.
    if (cd.missingTrackWarned != track) warnSound(name, "no such track file");
    cd.missingTrackWarned = track;
    return;
  }
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(*path);
  // This text stands for a failed read, where decodeSound is not called to give a reason of its
  // own.
  std::string reason = "cannot be read";
  std::shared_ptr<const platform::PcmSound> sound = bytes ? platform::decodeSound(*bytes, reason) : nullptr;
  if (!reason.empty()) warnSound(name, reason);
  if (!sound) return;
  Mixer& mix = mixer(engine);
  std::lock_guard lock(mix.mutex);
  mix.load(kCdChannel, std::move(sound));
  mix.setGain(kCdChannel, static_cast<float>(cd.volume) / kMaxCdVolume);
  // A looping track starts again at its end at once, as the device's notification does.
  mix.start(kCdChannel, engine.sound.music.cdLoop);
  cd.playing = true;
}

void cdFadeOut(Engine& engine, int durationMs) {
  SoundState& sound = engine.sound;
  sound.music.cdTrack = -1;
  if (!sound.cd.cdAudioOn) {
    cdStopDevice(engine);
    return;
  }
  // The fade holds the script for its whole length, without pumping, as the device's did.
  int volume = getCdVolume(engine);
  // A fade of 2000 ms takes 99 steps of 20 ms; below 200 ms the step is 1 ms.
  uint32_t step = std::max(durationMs / 100, 1);
  for (int k = 1; k <= 99; ++k) {
    setCdVolume(engine, volume * (100 - k) / 100);
    engine.platform.sleep(step);
  }
  cdStopDevice(engine);
  engine.platform.sleep(1000);
  // The fade overwrote the stored volume, so it is put back for the next track, once the channel
  // is stopped.
  setCdVolume(engine, volume);
}

void restartLoopingTrack(Engine& engine) {
  SoundState& sound = engine.sound;
  int track = sound.music.cdTrack;
  int fadeOut = sound.cd.fadeOutMs;
  // cdStop inside cdPlay would otherwise run a blocking fade on a track that is already silent.
  sound.cd.fadeOutMs = 0;
  // A number other than the wanted track gets past the same-track test in cdPlay, and not being -1
  // it still lets cdStop clear cd.playing.
  sound.music.cdTrack = 9999;
  cdPlay(engine, track, true);
  sound.cd.fadeOutMs = fadeOut;
}

}  // namespace

void cdClose(Engine& engine) {
  CdPlayer& cd = engine.sound.cd;
  if (!cd.cdAudioOn || !cd.deviceOpen) return;
  // Must come before deviceOpen is cleared, since cdStopDevice does nothing on a closed device.
  cdStopDevice(engine);
  cd.deviceOpen = false;
}

bool cdIsPlaying(Engine& engine) {
  CdPlayer& cd = engine.sound.cd;
  if (!cd.cdAudioOn || !cd.deviceOpen) return false;
  Mixer& mix = mixer(engine);
  std::lock_guard lock(mix.mutex);
  return mix.channels[kCdChannel].playing;
}

void cdPlay(Engine& engine, int track, bool loop) {
  SoundState& sound = engine.sound;
  if (track == 0) {
    cdStop(engine);
    return;
  }
  if (track == sound.music.cdTrack && cdIsPlaying(engine)) return;
  // Stopping resets cdTrack to -1, so the new request is stored afterwards. It is stored even
  // while CD audio is off, which lets cdAudioSwitch start it later.
  cdStop(engine);
  sound.music.cdTrack = track;
  sound.music.cdLoop = loop;
  cdPlayTrack(engine, track);
}

void cdStop(Engine& engine) {
  SoundState& sound = engine.sound;
  if (sound.music.cdTrack == -1) return;
  if (sound.cd.fadeOutMs > 0 && !sound.cd.fadeOff) {
    cdFadeOut(engine, sound.cd.fadeOutMs);
    return;
  }
  cdStopDevice(engine);
  sound.music.cdTrack = -1;
}

void cdTimerTick(Engine& engine) {
  SoundState& sound = engine.sound;
  if (!sound.music.cdLoop || sound.music.cdTrack == -1) return;
  if (cdIsPlaying(engine)) return;
  // Ten missed polls are let pass; the eleventh restarts the track.
  if (++sound.cd.missedPolls <= kMissedPollsBeforeRestart) return;
  sound.cd.missedPolls = 0;
  restartLoopingTrack(engine);
}

void cdAudioSwitch(Engine& engine, bool on) {
  SoundState& sound = engine.sound;
  if (!on) {
    cdStopDevice(engine);
    cdClose(engine);
    // Cleared last, because both calls above return early once CD audio is off.
    sound.cd.cdAudioOn = false;
    return;
  }
  if (sound.cd.cdAudioOn) return;
  sound.cd.cdAudioOn = true;
  if (sound.music.cdTrack > 0) cdPlay(engine, sound.music.cdTrack, sound.music.cdLoop);
}

void cdSetDrive(Engine& engine, const std::string& drive) {
  SoundState& sound = engine.sound;
  sound.cd.cdDrive = drive.substr(0, kMaxDriveBytes);
  if (sound.music.cdTrack > 0) {
    int track = sound.music.cdTrack;
    bool loop = sound.music.cdLoop;
    sound.music.cdTrack = 0;
    cdStopDevice(engine);
    // Closing makes cdPlayTrack open the device again, which counts the tracks anew.
    cdClose(engine);
    cdPlay(engine, track, loop);
    return;
  }
  cdStopDevice(engine);
  cdClose(engine);
}

void setCdVolume(Engine& engine, int volume) {
  SoundState& sound = engine.sound;
  sound.cd.volume = std::clamp(volume, 0, kMaxCdVolume);
  Mixer& mix = mixer(engine);
  std::lock_guard lock(mix.mutex);
  // Takes effect on a sounding track at once; 65535 is gain 1 and 32768 about a half.
  mix.setGain(kCdChannel, static_cast<float>(sound.cd.volume) / kMaxCdVolume);
}

int getCdVolume(const Engine& engine) { return engine.sound.cd.volume; }

}  // namespace torvane::sound
