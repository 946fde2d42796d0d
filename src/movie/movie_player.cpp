#include "movie/movie_player.h"

#include <algorithm>

namespace torvane::movie {

namespace {

constexpr size_t kQueuedPictures = 8;
// Files may store their sound well after the pictures of the same moment. While the sound
// decoded so far reaches less than this far past the clock, more pictures queue up (to a
// limit), so the sound is never starved behind a full picture queue.
constexpr int64_t kSoundLeadMs = 300;
constexpr size_t kMaxQueuedBytes = size_t{96} << 20;
// Sound is decoded at most this far ahead of the clock while pictures are waiting anyway.
constexpr int64_t kSoundAheadMs = 1000;

}  // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::open(const std::filesystem::path& path, int width, int height,
                                               MovieSound& sound, std::string& failure) {
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open(path, width, height, sound.format(), failure);
  if (!decoder) return nullptr;
  return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(decoder), path, width, height, sound));
}

MoviePlayer::MoviePlayer(std::unique_ptr<MovieDecoder> decoder, const std::filesystem::path& path, int width,
                         int height, MovieSound& sound)
    : path_(path), width_(width), height_(height), sound_(sound), hasVideo_(decoder->hasVideo()),
      hasSound_(decoder->hasSound()), decoder_(std::move(decoder)) {
  sound_.claim(this);
  worker_ = std::thread([this] { work(); });
}

MoviePlayer::~MoviePlayer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
  sound_.release(this);
}

bool MoviePlayer::pictureRoom() const {
  if (queue_.size() < kQueuedPictures) return true;
  bool soundBehind = hasSound_ && decodedSoundEndMs_ < clockMs_ + kSoundLeadMs;
  return soundBehind && queuedBytes_ < kMaxQueuedBytes;
}

bool MoviePlayer::soundFull() const {
  // With pictures queued the script thread is not waiting for the worker, so holding back is safe.
  return sound_.bufferedMs() > kSoundAheadMs && (!hasVideo_ || !queue_.empty());
}

bool MoviePlayer::decodeOne(std::unique_lock<std::mutex>& lock, uint64_t generation) {
  lock.unlock();
  DecodedItem item = decoder_ ? decoder_->next() : DecodedItem(EndOfMovie{});
  lock.lock();
  if (generation != generation_) return true;
  if (auto* sound = std::get_if<SoundChunk>(&item)) {
    int64_t frames = static_cast<int64_t>(sound->samples.size()) / sound_.format().channels;
    decodedSoundEndMs_ = std::max(decodedSoundEndMs_, sound->startMs + frames * 1000 / sound_.format().sampleRate);
    decodedEndMs_ = std::max(decodedEndMs_, decodedSoundEndMs_);
    sound_.push(this, *sound);
    changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return stopping_ || restartWanted_ || !soundFull(); });
    return true;
  }
  if (auto* picture = std::get_if<VideoFrame>(&item)) {
    decodedEndMs_ = std::max(decodedEndMs_, picture->endMs);
    changed_.wait(lock, [&] { return stopping_ || restartWanted_ || pictureRoom(); });
    if (!stopping_ && !restartWanted_) {
      queuedBytes_ += picture->bgr.size();
      queue_.push_back(std::move(*picture));
    }
    changed_.notify_all();
    return true;
  }
  ended_ = true;
  endMs_ = decodedEndMs_;
  changed_.notify_all();
  return false;
}

void MoviePlayer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (restartWanted_) {
      restartWanted_ = false;
      lock.unlock();
      std::string failure;
      decoder_ = MovieDecoder::open(path_, width_, height_, sound_.format(), failure);
      lock.lock();
      continue;
    }
    if (!decodeOne(lock, generation_))
      changed_.wait(lock, [&] { return stopping_ || restartWanted_; });
  }
}

bool MoviePlayer::advanceTo(int64_t movieMs) {
  sound_.publishClock(this, movieMs);
  std::unique_lock lock(mutex_);
  clockMs_ = movieMs;
  bool changed = false;
  for (;;) {
    // The first picture shows from the start even when its stream begins a little later.
    while (!queue_.empty() && (queue_.front().startMs <= movieMs || !current_)) {
      queuedBytes_ -= queue_.front().bgr.size();
      current_ = std::move(queue_.front());
      queue_.pop_front();
      changed = true;
    }
    if (!queue_.empty() || ended_ || !hasVideo_) break;
    changed_.notify_all();
    changed_.wait(lock);
  }
  changed_.notify_all();
  return changed;
}

std::optional<int64_t> MoviePlayer::timeLeft(int64_t movieMs) {
  std::lock_guard lock(mutex_);
  if (!ended_ || !queue_.empty()) return std::nullopt;
  return std::max<int64_t>(endMs_ - movieMs, 0);
}

void MoviePlayer::restart() {
  {
    std::lock_guard lock(mutex_);
    restartWanted_ = true;
    ++generation_;
    queue_.clear();
    queuedBytes_ = 0;
    ended_ = false;
    endMs_ = 0;
    decodedEndMs_ = 0;
    decodedSoundEndMs_ = 0;
    clockMs_ = 0;
  }
  current_.reset();
  sound_.rewind(this);
  changed_.notify_all();
}

}  // namespace torvane::movie
