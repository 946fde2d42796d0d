#include "movie/movie_sound.h"

#include <algorithm>
#include <cmath>

namespace torvane::movie {

namespace {

// Sound decoded further ahead than this is a damaged or badly interleaved file's; the oldest goes.
constexpr int64_t kMaxBufferedMs = 4000;
// Between two clock publications real time carries the clock on, but never further than this.
constexpr int64_t kMaxExtrapolationMs = 100;

}  // namespace

void MovieSound::setFormat(SoundFormat format) {
  std::lock_guard lock(mutex_);
  format_ = format;
  samples_.clear();
}

SoundFormat MovieSound::format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

void MovieSound::setAttenuation(int attenuation) {
  std::lock_guard lock(mutex_);
  attenuation_ = std::clamp(attenuation, 0, 100);
}

void MovieSound::push(const void* movie, const SoundChunk& chunk) {
  std::lock_guard lock(mutex_);
  if (movie != owner_) return;
  int channels = format_.channels;
  int64_t startFrame = chunk.startMs * format_.sampleRate / 1000;
  int64_t endFrame = frontFrame_ + static_cast<int64_t>(samples_.size()) / channels;
  // A chunk that does not follow on (the first one, or after a gap in the stream) starts anew.
  if (samples_.empty() || std::llabs(startFrame - endFrame) > format_.sampleRate * kSyncToleranceMs / 1000) {
    samples_.clear();
    frontFrame_ = startFrame;
  }
  samples_.insert(samples_.end(), chunk.samples.begin(), chunk.samples.end());
  size_t limit = static_cast<size_t>(format_.sampleRate * kMaxBufferedMs / 1000) * channels;
  if (samples_.size() > limit) {
    size_t excess = (samples_.size() - limit) / channels * channels;
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(excess));
    frontFrame_ += static_cast<int64_t>(excess) / channels;
  }
}

void MovieSound::clearLocked() {
  samples_.clear();
  frontFrame_ = 0;
  clockMs_ = 0;
  clockRunning_ = false;
}

void MovieSound::claim(const void* movie) {
  std::lock_guard lock(mutex_);
  owner_ = movie;
  clearLocked();
}

void MovieSound::rewind(const void* movie) {
  std::lock_guard lock(mutex_);
  if (movie == owner_) clearLocked();
}

void MovieSound::release(const void* movie) {
  std::lock_guard lock(mutex_);
  if (movie != owner_) return;
  owner_ = nullptr;
  clearLocked();
}

void MovieSound::publishClock(const void* movie, int64_t movieMs) {
  std::lock_guard lock(mutex_);
  if (movie != owner_) return;
  clockMs_ = movieMs;
  clockPublished_ = std::chrono::steady_clock::now();
  clockRunning_ = true;
  // Whatever the mixer has not taken by a tolerance behind the clock is no longer wanted.
  dropBefore(movieMs - kSyncToleranceMs);
}

int64_t MovieSound::clockNowMs() const {
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clockPublished_);
  return clockMs_ + std::clamp<int64_t>(since.count(), 0, kMaxExtrapolationMs);
}

void MovieSound::dropBefore(int64_t movieMs) {
  int64_t frame = movieMs * format_.sampleRate / 1000;
  if (frame <= frontFrame_) return;
  size_t drop = std::min(samples_.size(), static_cast<size_t>(frame - frontFrame_) * format_.channels);
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
  frontFrame_ = frame;
}

void MovieSound::mixInto(int16_t* stream, int frames) {
  std::lock_guard lock(mutex_);
  if (!clockRunning_ || samples_.empty() || attenuation_ >= 100 || frames <= 0) return;
  int64_t now = clockNowMs();
  dropBefore(now - kSyncToleranceMs);
  int64_t aheadMs = frontFrame_ * 1000 / format_.sampleRate - now;
  if (aheadMs > kSyncToleranceMs) return;
  // -25 x attenuation hundredths of a decibel, as the movie's volume is set.
  double gain = std::pow(10.0, -25.0 * attenuation_ / 2000.0);
  size_t count = std::min(samples_.size(), static_cast<size_t>(frames) * format_.channels);
  for (size_t i = 0; i < count; ++i) {
    int mixed = stream[i] + static_cast<int>(std::lround(samples_[i] * gain));
    stream[i] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
  }
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count));
  frontFrame_ += static_cast<int64_t>(count) / format_.channels;
}

int64_t MovieSound::bufferedMs() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(samples_.size()) / format_.channels * 1000 / format_.sampleRate;
}

int64_t MovieSound::positionMs() const {
  std::lock_guard lock(mutex_);
  return frontFrame_ * 1000 / format_.sampleRate;
}

}  // namespace torvane::movie
