// Movies seen from outside: which picture the window shows at a known moment of virtual time,
// how long the commands hold the script, clicks, loops, asynchronous movies and their rectangle.
// The movies are made by the test: one second of red, then one of green, with a tone.

#include "support/movie_files.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace torvane::testing {
namespace {

// A small script is run headless in virtual time beside the same red and green movie, then judged
// by the last screenshot and the dumped variables. A run that reaches its end gives status 0; one
// stopped by the time limit gives status 3, which is how a picture is taken while a command still
// holds the script. Durations come from resettimer and gettimer around the command and are left in
// %1. The screen is painted white first, so a bare screen cannot be mistaken for either movie
// colour.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kWhite{255, 255, 255};
// Start-up takes this much virtual time before *start runs; input and time limits count from 0.
constexpr int kStart = 505;
// The result is an absolute time as text: at(960) gives "1465".
std::string at(int movieMs) { return std::to_string(kStart + movieMs); }

// Decoded pictures come back through YUV: each channel within a few steps of the colour made.
::testing::AssertionResult near(const Rgb& actual, const Rgb& expected) {
  // The colours compared here differ by 255 in at least one channel, so a tolerance of 12 cannot
  // mix them up.
  bool close = std::abs(actual.red - expected.red) <= 12 && std::abs(actual.green - expected.green) <= 12 &&
               std::abs(actual.blue - expected.blue) <= 12;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(actual) << " is not near " << describe(expected);
}

// Encoding happens once, on the first call; later runs write the same bytes to their own folders.
const std::string& redThenGreen() {
  static const std::string bytes = movieBytes({}, "mpg");
  return bytes;
}

struct MovieRun {
  ScreenshotRun run;
  std::map<std::string, std::string> variables;
};

// The white background comes before the body, so whatever the movie does not cover, or gives back
// when it closes, is exactly white.
MovieRun runMovieGame(const std::string& body, RunOptions options = {}, const std::string& define = "") {
  GameFolder game;
  game.writeBytes("op.mpg", redThenGreen());
  game.writeScript("0.txt", gameScript("bg white,1\n" + body, define));
  MovieRun movie;
  movie.run = runForScreenshot(game, std::move(options));
  movie.variables = movie.run.result.dump();
  return movie;
}

// %1 as gettimer left it (the dump leaves out zero).
int timer(const MovieRun& movie) {
  auto found = movie.variables.find("%1");
  return found == movie.variables.end() ? 0 : std::atoi(found->second.c_str());
}

// limitMs is movie time, counted from the script's start; at() turns it into the run's time limit.
struct PictureAt {
  const char* name;
  int limitMs;
  Rgb expected;
};

// GoogleTest finds this by the argument's type and prints the name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const PictureAt& test, std::ostream* out) { *out << test.name; }

class SynchronousMoviePicture : public ::testing::TestWithParam<PictureAt> {};

TEST_P(SynchronousMoviePicture, IsTheFrameOfTheMovieClock) {
  for (const char* command : {"mpegplay \"op.mpg\",0", "movie \"op.mpg\"", "avi \"op.mpg\",0"}) {
    // The limit falls inside the movie, so the end command is not reached and the screenshot is
    // the frame shown at that moment.
    MovieRun movie = runMovieGame(std::string(command) + "\nend",
                                  {.extraArguments = {"--time-limit", at(GetParam().limitMs)}});
    EXPECT_EQ(movie.run.result.status, 3) << command << "\n" << movie.run.result.standardError;
    // Opposite corners of the 640 by 480 screen show that the picture fills it.
    EXPECT_TRUE(near(movie.run.image.at(0, 0), GetParam().expected)) << command;
    EXPECT_TRUE(near(movie.run.image.at(639, 479), GetParam().expected)) << command;
  }
}

// The colour changes at 1000 ms, so 960 and 1060 sit on either side of it, and 1980 is 20 ms
// before the pictures end.
INSTANTIATE_TEST_SUITE_P(Moments, SynchronousMoviePicture,
                         ::testing::Values(PictureAt{"first_frame_at_20ms", 20, kRed},
                                           PictureAt{"red_before_one_second", 960, kRed},
                                           PictureAt{"green_after_one_second", 1060, kGreen},
                                           PictureAt{"green_near_the_end", 1980, kGreen}),
                         CaseName{});

TEST(SynchronousMovie, HoldsTheScriptForItsLengthThenTheScreenComesBack) {
  // mpegplay2 stores its result in %2, which leaves %1 free for the timer.
  for (const char* command : {"mpegplay \"op.mpg\",0", "movie \"op.mpg\"", "avi \"op.mpg\",0", "mpegplay2 %2,\"op.mpg\",0"}) {
    MovieRun movie = runMovieGame(std::string("resettimer\n") + command + "\ngettimer %1\nend");
    ASSERT_EQ(movie.run.result.status, 0) << command << "\n" << movie.run.result.standardError;
    // Two seconds of pictures; the tone's last block of samples runs a few milliseconds longer.
    EXPECT_GE(timer(movie), 2000) << command;
    EXPECT_LE(timer(movie), 2030) << command;
    // Compared exactly, because this white comes from the background and not through the decoder.
    EXPECT_EQ(movie.run.image.at(320, 240), kWhite) << command;
  }
}

TEST(SynchronousMovie, Mpegplay2StoresOneAfterPlaying) {
  MovieRun movie = runMovieGame("mpegplay2 %2,\"op.mpg\",0\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_EQ(movie.variables["%2"], "1");
}

// clickEnds tells which time range applies: shortly after the click, or the movie's full length.
struct ClickCase {
  const char* name;
  const char* command;
  bool clickEnds;
};

void PrintTo(const ClickCase& test, std::ostream* out) { *out << test.name; }

class MovieClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(MovieClick, EndsTheMovieOnlyWhenAllowed) {
  // A first click, answered by `click`, leaves the pointer where the second one comes 500 ms
  // later; the avi loop takes the button's press and release on polls 50 ms apart.
  MovieRun movie = runMovieGame(std::string("click\nresettimer\n") + GetParam().command + "\ngettimer %1\nend",
                                {.input = "wait click 10 10\n+500 click 10 10\n"});
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  if (GetParam().clickEnds) {
    EXPECT_GE(timer(movie), 500);
    // The click comes at 500 ms and two polls of 50 ms bring that to about 600, so 650 leaves some
    // room and is still far from the full 2000.
    EXPECT_LT(timer(movie), 650);
  } else {
    EXPECT_GE(timer(movie), 2000);
  }
}

// Commands come in pairs that differ only in the argument allowing the click, so a difference in
// time can be laid to that argument.
INSTANTIATE_TEST_SUITE_P(Commands, MovieClick,
                         ::testing::Values(ClickCase{"mpegplay_click_1", "mpegplay \"op.mpg\",1", true},
                                           ClickCase{"mpegplay_click_0", "mpegplay \"op.mpg\",0", false},
                                           ClickCase{"avi_click_1", "avi \"op.mpg\",1", true},
                                           ClickCase{"avi_click_0", "avi \"op.mpg\",0", false},
                                           ClickCase{"movie_click", "movie \"op.mpg\",click", true},
                                           ClickCase{"movie_without_click", "movie \"op.mpg\"", false}),
                         CaseName{});

TEST(MovieClick, TheClickThatEndsMpegplayDoesNotReachTheNextWait) {
  // The click at 500 ms ends the movie; the wait after it would end early on a left-over click.
  MovieRun movie = runMovieGame("resettimer\nmpegplay \"op.mpg\",1\nwait 300\ngettimer %1\nend",
                                {.input = "+" + at(500) + " click 10 10\n"});
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  // 500 ms of movie plus the whole wait of 300 make 800; a click left in the queue would bring the
  // timer out near 500.
  EXPECT_GE(timer(movie), 800);
}

TEST(LoopingMovie, StartsAgainUntilAClick) {
  // 2500 ms is 500 into the second pass, so the picture is red again. Without the loop the script
  // would have ended by then with status 0.
  MovieRun stopped = runMovieGame("movie \"op.mpg\",loop,click\nend", {.extraArguments = {"--time-limit", at(2500)}});
  EXPECT_EQ(stopped.run.result.status, 3) << stopped.run.result.standardError;
  EXPECT_TRUE(near(stopped.run.image.at(10, 10), kRed));

  // The options are given in the other order here. The click at 4700 ms falls in the third pass,
  // so the movie has started again twice.
  MovieRun clicked = runMovieGame("resettimer\nmovie \"op.mpg\",click,loop\ngettimer %1\nend",
                                  {.input = "+" + at(4700) + " click 10 10\n"});
  ASSERT_EQ(clicked.run.result.status, 0) << clicked.run.result.standardError;
  EXPECT_GE(timer(clicked), 4700);
  EXPECT_LT(timer(clicked), 4800);
  EXPECT_EQ(clicked.run.image.at(10, 10), kWhite);
}

TEST(AsynchronousMovie, ReturnsAtOnceAndShowsItsCurrentPicture) {
  MovieRun movie = runMovieGame("resettimer\nmovie \"op.mpg\",async\ngettimer %1\nwait 1500\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  // Anything near the movie's length would mean the script was held; a few milliseconds are
  // allowed for opening it.
  EXPECT_LT(timer(movie), 20);
  EXPECT_TRUE(near(movie.run.image.at(320, 240), kGreen));
}

TEST(AsynchronousMovie, WithoutLoopKeepsItsLastPictureAndWithLoopStartsAgain) {
  // 2600 ms is past the end at 2000, so green here is the last picture being kept.
  MovieRun once = runMovieGame("movie \"op.mpg\",async\nwait 2600\nend");
  ASSERT_EQ(once.run.result.status, 0) << once.run.result.standardError;
  EXPECT_TRUE(near(once.run.image.at(320, 240), kGreen));

  MovieRun looping = runMovieGame("movie \"op.mpg\",async,loop\nwait 2600\nend");
  ASSERT_EQ(looping.run.result.status, 0) << looping.run.result.standardError;
  // With the loop, 2600 ms is 600 into the second pass, which is red.
  EXPECT_TRUE(near(looping.run.image.at(320, 240), kRed));
}

TEST(AsynchronousMovie, StopFormClosesItAndTheScreenComesBack) {
  // STOP is in capitals on purpose: the word has to match in either case.
  MovieRun movie = runMovieGame("movie \"op.mpg\",async\nwait 500\nmovie STOP\nwait 100\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_EQ(movie.run.image.at(320, 240), kWhite);
}

TEST(AsynchronousMovie, ASynchronousMovieReplacesItAndHoldsTheScript) {
  // The timer is reset after the first 500 ms, so it measures mpegplay alone. The last wait gives
  // a looping movie that was not closed time to show itself as red or green over the white.
  MovieRun movie = runMovieGame("movie \"op.mpg\",async,loop\nwait 500\nresettimer\nmpegplay \"op.mpg\",0\n"
                                "gettimer %1\nwait 3000\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_GE(timer(movie), 2000);
  EXPECT_EQ(movie.run.image.at(320, 240), kWhite);
}

TEST(AsynchronousMovie, PositionOptionPlacesThePicture) {
  // The rectangle covers x 100 to 419 (100 + 320 - 1) and y 50 to 289 (50 + 240 - 1). Two opposite
  // corners must show the movie, and the pixels just outside on all four sides must stay white.
  MovieRun movie = runMovieGame("movie \"op.mpg\",POS,100,50,320,240,async\nwait 500\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_TRUE(near(movie.run.image.at(100, 50), kRed));
  EXPECT_TRUE(near(movie.run.image.at(419, 289), kRed));
  EXPECT_EQ(movie.run.image.at(99, 50), kWhite);
  EXPECT_EQ(movie.run.image.at(100, 49), kWhite);
  EXPECT_EQ(movie.run.image.at(420, 289), kWhite);
  EXPECT_EQ(movie.run.image.at(419, 290), kWhite);
}

TEST(AsynchronousMovie, ARectangleOffTheScreenIsCut) {
  // The rectangle spans x -100 to 219 and y 400 to 639, of which x 0 to 219 and y 400 to 479 are
  // on the screen. Column 220 must stay white, so the picture is cut and not shifted to fit.
  MovieRun movie = runMovieGame("movie \"op.mpg\",pos,-100,400,320,240,async\nwait 500\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_TRUE(near(movie.run.image.at(0, 479), kRed));
  EXPECT_TRUE(near(movie.run.image.at(219, 400), kRed));
  EXPECT_EQ(movie.run.image.at(220, 400), kWhite);
}

TEST(AsynchronousMovie, AnEmptyRectangleShowsNothingAndTheMovieStillRuns) {
  // Zero width and negative height are accepted without an error; the script runs on to its end
  // and no pixel is drawn.
  MovieRun movie = runMovieGame("movie \"op.mpg\",pos,10,10,0,-5,ASYNC\nwait 500\nend");
  ASSERT_EQ(movie.run.result.status, 0) << movie.run.result.standardError;
  EXPECT_EQ(movie.run.image.at(10, 10), kWhite);
  EXPECT_EQ(movie.run.image.at(320, 240), kWhite);
}

class MovieErrors : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(MovieErrors, Report) {
  GameFolder game;
  game.writeBytes("op.mpg", redThenGreen());
  game.writeScript("0.txt", gameScript(GetParam().body, GetParam().define));
  RunResult run = runHeadless(game);
  // An empty expectation means that the script must reach its end.
  if (std::string(GetParam().expected).empty()) {
    EXPECT_EQ(run.status, 0) << run.standardError;
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(errorLine(run.standardError), GetParam().expected);
  }
}

// The noloaderror case puts four commands in one script, so a single one that still reported its
// missing file would end the run with status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieErrors,
    ::testing::Values(
        ScriptCase{"unknown_option", "", "movie \"op.mpg\",async,fast\nend",
                   "エラー: movie命令に与えるパラメータが間違っています。"},
        ScriptCase{"stop_form_other_word", "", "movie \"op.mpg\",async\nmovie sotp\nend",
                   "エラー: movie命令への指定が間違っています。"},
        ScriptCase{"mpegplay2_without_variable", "", "mpegplay2 1,\"op.mpg\",0\nend",
                   "構文エラー: mpegplay2の第一引数は数字変数です。"},
        ScriptCase{"missing_mpegplay", "", "mpegplay \"none.mpg\",0\nend", "ロードエラー: ファイルnone.mpgを開けません。"},
        ScriptCase{"missing_movie", "", "movie \"none.mpg\",click\nend", "ロードエラー: ファイルnone.mpgを開けません。"},
        ScriptCase{"missing_avi", "", "avi \"none.avi\",0\nend", "ロードエラー: ファイルnone.aviを開けません。"},
        ScriptCase{"missing_under_noloaderror", "noloaderror\n",
                   "mpegplay \"none.mpg\",0\nmovie \"none.mpg\",click\navi \"none.avi\",1\nmpegplay2 %1,\"none.mpg\",0\nend",
                   ""},
        ScriptCase{"swf_does_nothing", "", "swf\nend", ""}),
    CaseName{});

}  // namespace
}  // namespace torvane::testing
