#include "movie/playback.h"

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "graphics/screen.h"
#include "graphics/video_layer.h"
#include "loop/message_pump.h"
#include "movie/movie_player.h"
#include "script/error.h"
#include "script/lexer.h"
#include "sound/mixer.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>

namespace torvane {
namespace movie {

namespace fs = std::filesystem;
using base::sjis;
using script::scriptError;

OpenMovie::OpenMovie() = default;

OpenMovie::~OpenMovie() {
  player.reset();
  // The decoder's threads leave their frames in memory pools of their own; the pages go back to
  // the system once the movie is over.
  malloc_trim(0);
  std::error_code ignored;
  if (tempFile) fs::remove(*tempFile, ignored);
}

namespace {

constexpr uint32_t kGraphPollMs = 5;
constexpr uint32_t kAviPollMs = 50;

struct ResolvedFile {
  fs::path path;
  std::optional<fs::path> tempFile;
};

// A plain file of the game first, else a copy extracted from the archives; nothing under
// `noloaderror` when neither exists.
std::optional<ResolvedFile> resolveMovieFile(Engine& engine, const std::string& name) {
  std::error_code error;
  if (std::optional<fs::path> path = engine.files.find(name); path && fs::is_regular_file(*path, error))
    return ResolvedFile{*path, std::nullopt};
  if (std::optional<fs::path> extracted = archive::openResource(engine, name)) return ResolvedFile{*extracted, extracted};
  if (engine.errors.noLoadError) return std::nullopt;
  scriptError(sjis("ファイル") + name + sjis("を開けません。"), sjis("ロードエラー"));
}

MovieRect fullScreen(const Engine& engine) { return {0, 0, engine.script.screenWidth, engine.script.screenHeight}; }

// Opens the movie's player in its rectangle; a file that cannot be decoded gives a movie
// without a player, and the reason in `failure`.
std::unique_ptr<OpenMovie> openMovie(Engine& engine, ResolvedFile file, MovieRect rect, std::string& failure) {
  auto movie = std::make_unique<OpenMovie>();
  movie->rect = rect;
  movie->tempFile = std::move(file.tempFile);
  movie->player = MoviePlayer::open(file.path, rect.width, rect.height, engine.movie.sound, failure);
  // The movie's sound reaches the device through the mixer.
  if (movie->player && engine.sound.mixer) engine.sound.mixer->wantOutput();
  movie->startedAt = engine.platform.milliseconds();
  return movie;
}

// The filter-graph players name a file they cannot decode on stderr and go on.
std::unique_ptr<OpenMovie> openGraphMovie(Engine& engine, const std::string& name, ResolvedFile file, MovieRect rect) {
  std::string failure;
  std::unique_ptr<OpenMovie> movie = openMovie(engine, std::move(file), rect, failure);
  if (!movie->player) base::warn("cannot play " + base::scriptToUtf8(name) + ": " + failure);
  return movie;
}

int64_t movieClock(Engine& engine, const OpenMovie& movie) {
  return static_cast<uint32_t>(engine.platform.milliseconds() - movie.startedAt);
}

// Moves the movie to the picture of its clock and puts a new picture on the window.
void showCurrentPicture(Engine& engine, OpenMovie& movie) {
  if (movie.player && movie.player->advanceTo(movieClock(engine, movie))) graphics::showWindowContents(engine);
}

// Milliseconds to the movie's end; nothing while the end is not in sight (or never comes).
std::optional<int64_t> timeLeft(Engine& engine, OpenMovie& movie) {
  if (!movie.player) return std::nullopt;
  return movie.player->timeLeft(movieClock(engine, movie));
}

void rewind(Engine& engine, OpenMovie& movie) {
  if (!movie.player) return;
  movie.player->restart();
  movie.startedAt = engine.platform.milliseconds();
  showCurrentPicture(engine, movie);
}

// Sleeps the poll interval, or less when the movie ends sooner, so its end is seen on time.
void sleepTowardsEnd(Engine& engine, OpenMovie& movie, uint32_t poll) {
  std::optional<int64_t> left = timeLeft(engine, movie);
  uint32_t pause = left ? static_cast<uint32_t>(std::clamp<int64_t>(*left, 0, poll)) : poll;
  if (pause > 0) engine.platform.sleep(pause);
}

bool atEnd(Engine& engine, OpenMovie& movie) {
  std::optional<int64_t> left = timeLeft(engine, movie);
  return left && *left == 0;
}

// A movie that cannot be decoded shows nothing and never ends by itself: the player is waited
// for, as at a click wait, until the click that ends it or a reset.
void waitForTheEndingClick(Engine& engine) {
  loop::PlayerWait playerWait(engine);
  while (!engine.host.clickFlag && !engine.script.resetRequested) loop::pumpOneUntil(engine, std::nullopt);
}

// The synchronous movie's loop: the script waits in it while messages are still handled. It
// ends at the movie's end (unless looping), at a click when allowed, or at a reset request.
void runGraphMovie(Engine& engine, OpenMovie& movie, bool click, bool loop) {
  if (!movie.player) {
    waitForTheEndingClick(engine);
    return;
  }
  for (;;) {
    showCurrentPicture(engine, movie);
    if (atEnd(engine, movie)) {
      if (!loop) return;
      rewind(engine, movie);
    }
    loop::pumpOne(engine);
    if ((click && engine.host.clickFlag) || engine.script.resetRequested) return;
    sleepTowardsEnd(engine, movie, kGraphPollMs);
  }
}

// A movie that cannot be decoded never ends by itself. It waits for the click that may end it;
// with no click allowed it would hold the script for ever, so the command returns at once.
bool endsAtOnce(const OpenMovie& movie, bool click) { return !movie.player && !click; }

void startGraphMovie(Engine& engine, std::unique_ptr<OpenMovie> movie) {
  MovieState& state = engine.movie;
  // One set of graph interfaces: an asynchronous movie still open gives way to the new one.
  if (state.graph) closeMovie(engine);
  state.graph = std::move(movie);
  state.moviePlaying = true;
  state.movieGraphOpen = true;
  showCurrentPicture(engine, *state.graph);
}

// The video window goes away, and the window is painted from the screen where it was.
void endGraphMovie(Engine& engine) {
  MovieState& state = engine.movie;
  state.graph.reset();
  state.movieGraphOpen = false;
  state.moviePlaying = false;
  graphics::paintWindow(engine);
}

struct MovieOptions {
  MovieRect rect;
  bool click = false;
  bool loop = false;
  bool async = false;
};

void readMovieOptions(Engine& engine, MovieOptions& options) {
  using script::readNumAfterComma;
  while (script::skipBlanks(engine) == ',') {
    ++engine.script.cursor;
    std::string option = script::readToken(engine);
    if (option == "position" || option == "pos") {
      options.rect.x = readNumAfterComma(engine);
      options.rect.y = readNumAfterComma(engine);
      options.rect.width = readNumAfterComma(engine);
      options.rect.height = readNumAfterComma(engine);
    } else if (option == "click") {
      options.click = true;
    } else if (option == "loop") {
      options.loop = true;
    } else if (option == "async") {
      options.async = true;
    } else {
      scriptError(sjis("movie命令に与えるパラメータが間違っています。"), sjis("エラー"));
    }
  }
}

// The stop form; false when the argument is a file name instead.
bool stopForm(Engine& engine) {
  unsigned char first = script::skipBlanks(engine);
  if (first != 's' && first != 'S') return false;
  // With nothing open the word is left for the executor, which runs it as a command of its own.
  if (!engine.movie.movieGraphOpen) return true;
  if (script::readToken(engine) != "stop") scriptError(sjis("movie命令への指定が間違っています。"), sjis("エラー"));
  closeMovie(engine);
  engine.movie.movieAsync = false;
  return true;
}

}  // namespace

bool playGraphMovie(Engine& engine, const std::string& name, bool click) {
  std::optional<ResolvedFile> file = resolveMovieFile(engine, name);
  if (!file) return false;
  std::unique_ptr<OpenMovie> movie = openGraphMovie(engine, name, std::move(*file), fullScreen(engine));
  bool decodable = movie->player != nullptr;
  if (endsAtOnce(*movie, click)) return false;
  // An asynchronous movie this one replaces takes its options with it.
  engine.movie.movieAsync = false;
  engine.movie.movieLoop = false;
  startGraphMovie(engine, std::move(movie));
  runGraphMovie(engine, *engine.movie.graph, click, false);
  endGraphMovie(engine);
  return decodable;
}

void playMovie(Engine& engine) {
  MovieState& state = engine.movie;
  if (stopForm(engine)) return;
  std::string name = script::readStrTerm(engine);
  MovieOptions options{fullScreen(engine)};
  std::optional<ResolvedFile> file = resolveMovieFile(engine, name);
  readMovieOptions(engine, options);
  if (!file) return;
  std::unique_ptr<OpenMovie> movie = openGraphMovie(engine, name, std::move(*file), options.rect);
  if (!options.async && endsAtOnce(*movie, options.click)) return;
  // The options change only with the movie they belong to: an asynchronous movie still open
  // keeps playing as it was when this one cannot.
  state.movieLoop = options.loop;
  state.movieAsync = options.async;
  startGraphMovie(engine, std::move(movie));
  if (options.async) return;
  runGraphMovie(engine, *state.graph, options.click, options.loop);
  endGraphMovie(engine);
}

void playAvi(Engine& engine, const std::string& name, bool click) {
  MovieState& state = engine.movie;
  std::optional<ResolvedFile> file = resolveMovieFile(engine, name);
  if (!file) return;
  std::string failure;
  // The picture fills the screen at every screen size.
  state.avi = openMovie(engine, std::move(*file), fullScreen(engine), failure);
  if (!state.avi->player) {
    state.avi.reset();
    scriptError(failure, "AVI Error 1");
  }
  state.moviePlaying = true;
  OpenMovie& avi = *state.avi;
  // Clicks end it when allowed; a reset request does not.
  for (;;) {
    showCurrentPicture(engine, avi);
    if (atEnd(engine, avi)) break;
    loop::pumpOne(engine);
    if (engine.host.clickFlag && click) break;
    sleepTowardsEnd(engine, avi, kAviPollMs);
  }
  state.avi.reset();
  state.moviePlaying = state.movieGraphOpen;
  graphics::paintWindow(engine);
}

void closeMovie(Engine& engine) {
  if (!engine.movie.graph) return;
  endGraphMovie(engine);
}

void movieTimerTick(Engine& engine) {
  MovieState& state = engine.movie;
  if (!state.graph || !state.movieAsync) return;
  showCurrentPicture(engine, *state.graph);
  if (state.movieLoop && atEnd(engine, *state.graph)) rewind(engine, *state.graph);
}

bool movieTimerTickHasWork(const Engine& engine) { return engine.movie.graph && engine.movie.movieAsync; }

bool paintsSuppressed(const Engine& engine) {
  const MovieState& state = engine.movie;
  return (state.moviePlaying || state.movieGraphOpen) && !state.movieAsync;
}

void mixMovieSound(Engine& engine, int16_t* stream, int frames) { engine.movie.sound.mixInto(stream, frames); }

}  // namespace movie

namespace graphics {

namespace {

void drawPicture(const movie::OpenMovie& movie, Surface& shown) {
  const movie::VideoFrame* frame = movie.player ? movie.player->currentFrame() : nullptr;
  if (!frame || frame->width == 0) return;
  const movie::MovieRect& rect = movie.rect;
  int left = std::max(rect.x, 0), right = std::min(rect.x + frame->width, shown.width);
  int top = std::max(rect.y, 0), bottom = std::min(rect.y + frame->height, shown.height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* source = frame->bgr.data() + (static_cast<size_t>(y - rect.y) * frame->width + (left - rect.x)) * 3;
    std::memcpy(shown.rowFromTop(y) + left * 3, source, static_cast<size_t>(right - left) * 3);
  }
}

}  // namespace

bool drawVideoLayer(Engine& engine, Surface& shown) {
  if (shown.bitsPerPixel != 24) return false;
  bool drew = false;
  for (const auto* movie : {engine.movie.graph.get(), engine.movie.avi.get()}) {
    if (!movie) continue;
    drawPicture(*movie, shown);
    drew = true;
  }
  return drew;
}

}  // namespace graphics
}  // namespace torvane
