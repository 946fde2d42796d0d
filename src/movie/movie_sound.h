#pragma once
// The sound of the playing movie, decoded ahead by the movie's worker and taken by the mixer on
// its own thread. The movie's clock leads: sound that falls more than the sync tolerance behind
// it is skipped, sound that runs ahead waits in silence. With no mixer taking it (headless, or
// before the mixer opens) it is let go as the clock passes it, so nothing piles up.

#include "movie/movie_decoder.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace torvane::movie {

inline constexpr int64_t kSyncToleranceMs = 40;

class MovieSound {
 public:
  // The format the mixer takes the sound in; set it when the mixer opens its device (before a
  // movie opens). Movies are resampled to it.
  void setFormat(SoundFormat format);
  SoundFormat format() const;
  // Volume as the music's attenuation: 0 full, 100 silent.
  void setAttenuation(int attenuation);

  // The newest movie takes the sound (an `avi` over an asynchronous movie, say): what the others
  // push and publish is ignored from then on. Each of these starts from silence.
  void claim(const void* movie);
  // The movie starts again from its beginning.
  void rewind(const void* movie);
  // The movie closed.
  void release(const void* movie);

  // Worker side.
  void push(const void* movie, const SoundChunk& chunk);
  // Script side: where the movie's clock stands now.
  void publishClock(const void* movie, int64_t movieMs);

  // Mixer side: adds `frames` frames of the movie's sound into the interleaved stream.
  void mixInto(int16_t* stream, int frames);

  // Milliseconds of sound decoded and not yet taken or let go.
  int64_t bufferedMs() const;
  // The movie time of the next sound the mixer takes.
  int64_t positionMs() const;

 private:
  int64_t clockNowMs() const;
  void dropBefore(int64_t movieMs);
  void clearLocked();

  mutable std::mutex mutex_;
  const void* owner_ = nullptr;
  SoundFormat format_;
  int attenuation_ = 0;
  std::deque<int16_t> samples_;
  int64_t frontFrame_ = 0;  // the movie time of samples_.front(), in frames of the format
  int64_t clockMs_ = 0;
  std::chrono::steady_clock::time_point clockPublished_{};
  bool clockRunning_ = false;
};

}  // namespace torvane::movie
