#pragma once
// A movie decoding ahead on a worker thread: pictures wait in a short queue for the moment of
// the movie's clock they belong to, sound goes to the MovieSound. The clock is the caller's
// (virtual time headless), so which picture shows at a given moment never depends on how fast
// the worker happens to run.

#include "movie/movie_decoder.h"
#include "movie/movie_sound.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace torvane::movie {

class MoviePlayer {
 public:
  // Opens the file for pictures of `width` × `height`; nothing, with the reason, when it cannot
  // be decoded.
  static std::unique_ptr<MoviePlayer> open(const std::filesystem::path& path, int width, int height,
                                           MovieSound& sound, std::string& failure);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Moves on to the picture of movie time `movieMs`, waiting for the worker when it has not
  // decoded that far yet. Gives whether the picture changed.
  bool advanceTo(int64_t movieMs);
  // The picture shown now; null before the first one or for a movie without pictures.
  const VideoFrame* currentFrame() const { return current_ ? &*current_ : nullptr; }
  // Milliseconds from `movieMs` to the movie's end, once the worker has found it; 0 when past.
  std::optional<int64_t> timeLeft(int64_t movieMs);
  // From the beginning again (the movie's clock restarts at 0).
  void restart();

 private:
  MoviePlayer(std::unique_ptr<MovieDecoder> decoder, const std::filesystem::path& path, int width, int height,
              MovieSound& sound);
  void work();
  // Decodes and hands on one item; false at the end.
  bool decodeOne(std::unique_lock<std::mutex>& lock, uint64_t generation);
  bool pictureRoom() const;
  bool soundFull() const;

  std::filesystem::path path_;
  int width_;
  int height_;
  MovieSound& sound_;
  bool hasVideo_;
  bool hasSound_;
  std::unique_ptr<MovieDecoder> decoder_;  // the worker's own

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<VideoFrame> queue_;
  size_t queuedBytes_ = 0;
  bool stopping_ = false;
  bool restartWanted_ = false;
  uint64_t generation_ = 0;  // a restart makes what the worker was decoding stale
  bool ended_ = false;
  int64_t endMs_ = 0;
  int64_t decodedEndMs_ = 0;
  int64_t decodedSoundEndMs_ = 0;
  int64_t clockMs_ = 0;

  std::optional<VideoFrame> current_;  // the script thread's
  std::thread worker_;
};

}  // namespace torvane::movie
