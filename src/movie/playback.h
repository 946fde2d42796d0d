#pragma once
// The two movie players as the commands and the window procedure reach them.

#include <cstdint>
#include <string>

namespace torvane {
class Engine;
}

namespace torvane::movie {

// `mpegplay`: plays the movie over the whole screen until it ends, a left click ends it (when
// `click`) or a reset is requested. Gives false when nothing could be played.
bool playGraphMovie(Engine& engine, const std::string& name, bool click);
// `movie`: reads its arguments (a file and options, or the stop form) and plays.
void playMovie(Engine& engine);
// `avi`: plays the movie until it ends or a left click ends it (when `click`).
void playAvi(Engine& engine, const std::string& name, bool click);

// Stops and closes the open `mpegplay` / `movie` movie, deleting its temporary copy.
void closeMovie(Engine& engine);
// The movie step of the 10 ms engine tick: an open asynchronous movie moves on to the picture of
// its clock, and a looping one starts again at its end.
void movieTimerTick(Engine& engine);
// Whether that step has a movie to move on.
bool movieTimerTickHasWork(const Engine& engine);
// While a movie plays and holds the script, paint requests leave the window alone.
bool paintsSuppressed(const Engine& engine);

// For the mixer, on its own thread: adds `frames` frames of the movie's sound, in the format
// set with `engine.movie.sound.setFormat`, into the interleaved 16-bit stream.
void mixMovieSound(Engine& engine, int16_t* stream, int frames);

}  // namespace torvane::movie
