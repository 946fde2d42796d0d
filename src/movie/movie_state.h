#pragma once
// The movie part of the EngineState: what the window procedure and the sound subsystem read
// while a movie plays, and the movies that are open.

#include "movie/movie_sound.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace torvane::movie {

class MoviePlayer;

struct MovieRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One movie's video window: where it lies, its player (none for a file that could not be
// decoded: such a movie shows nothing and never ends by itself) and its clock.
struct OpenMovie {
  OpenMovie();
  ~OpenMovie();
  OpenMovie(const OpenMovie&) = delete;
  OpenMovie& operator=(const OpenMovie&) = delete;

  MovieRect rect;
  std::unique_ptr<MoviePlayer> player;
  uint32_t startedAt = 0;  // the platform's milliseconds when the movie's clock read 0
  // movieTempFile: the copy extracted from the archives, deleted when the movie closes.
  std::optional<std::filesystem::path> tempFile;
};

struct MovieState {
  bool moviePlaying = false;
  // Read by the sound worker (no music ducking while a movie is open).
  std::atomic<bool> movieGraphOpen = false;
  bool movieAsync = false;
  bool movieLoop = false;

  // Lives as long as the engine, so the mixer's thread can always reach it; declared before the
  // movies, which hand it their sound until they are gone.
  MovieSound sound;
  std::unique_ptr<OpenMovie> graph;  // `mpegplay`, `mpegplay2`, `movie`
  std::unique_ptr<OpenMovie> avi;    // `avi`, open only while its command runs
};

}  // namespace torvane::movie
