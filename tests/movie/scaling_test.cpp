// Movies stretched to the screen: every row of the scaled picture, the last ones included, is the
// colour the source has there. The sources are made by the FFmpeg tool from exact patterns.

#include "movie/movie_decoder.h"
#include "support/game_folder.h"
#include "support/movie_files.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace torvane::testing {
namespace {

struct PatternMovie {
  std::string filter;  // an FFmpeg source filter drawing the first picture
  const char* codec;
  const char* extension;
};

std::string patternMovieBytes(const PatternMovie& movie) {
  GameFolder work;
  std::string output = (work.path() / (std::string("movie.") + movie.extension)).string();
  RunResult run = runProgram("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", movie.filter + ",format=yuv420p",
                                                 "-frames:v", "2", "-c:v", movie.codec, "-q:v", "1", output},
                             60);
  if (run.status != 0) throw std::runtime_error("ffmpeg could not make the movie: " + run.standardError);
  return work.readBytes(std::string("movie.") + movie.extension);
}

// The first picture of the movie at that size, as the players get it.
movie::VideoFrame firstPicture(const std::string& bytes, int width, int height) {
  std::string failure;
  auto decoder = movie::MovieDecoder::openMemory(
      {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, width, height, {}, failure);
  if (!decoder) throw std::runtime_error("the movie does not open: " + failure);
  for (;;) {
    movie::DecodedItem item = decoder->next();
    if (auto* picture = std::get_if<movie::VideoFrame>(&item)) return std::move(*picture);
    if (std::holds_alternative<movie::EndOfMovie>(item)) throw std::runtime_error("the movie holds no picture");
  }
}

std::string rowText(const movie::VideoFrame& picture, int row) {
  return std::string(reinterpret_cast<const char*>(picture.bgr.data()) + static_cast<size_t>(row) * picture.width * 3,
                     static_cast<size_t>(picture.width) * 3);
}

// Where the first row of a row differs from `expected`, for the failure message.
std::string firstDifference(const std::string& actual, const std::string& expected) {
  for (size_t i = 0; i < actual.size(); i += 3)
    if (actual.compare(i, 3, expected, i, 3) != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "x %zu: %02x%02x%02x, not %02x%02x%02x", i / 3, uint8_t(actual[i + 2]),
                    uint8_t(actual[i + 1]), uint8_t(actual[i]), uint8_t(expected[i + 2]), uint8_t(expected[i + 1]),
                    uint8_t(expected[i]));
      return text;
    }
  return "same";
}

struct WhiteCase {
  const char* name;
  PatternMovie movie;
  int width, height;
};

void PrintTo(const WhiteCase& test, std::ostream* out) { *out << test.name; }

class WhiteMovieScaled : public ::testing::TestWithParam<WhiteCase> {};

TEST_P(WhiteMovieScaled, IsWhiteToTheLastRow) {
  const WhiteCase& test = GetParam();
  movie::VideoFrame picture = firstPicture(patternMovieBytes(test.movie), test.width, test.height);
  ASSERT_EQ(picture.width, test.width);
  ASSERT_EQ(picture.height, test.height);
  const std::string white(static_cast<size_t>(test.width) * 3, '\xff');
  for (int row = 0; row < test.height; ++row)
    ASSERT_EQ(rowText(picture, row), white) << "row " << row << ": " << firstDifference(rowText(picture, row), white);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WhiteMovieScaled,
    ::testing::Values(
        WhiteCase{"mpeg1_doubled", {"color=c=white:s=320x240:r=25", "mpeg1video", "mpg"}, 640, 480},
        WhiteCase{"mpeg4_avi_shrunk", {"color=c=white:s=800x600:r=25", "mpeg4", "avi"}, 640, 480},
        WhiteCase{"odd_stretch", {"color=c=white:s=352x288:r=25", "mpeg1video", "mpg"}, 800, 600}),
    CaseName{});

TEST(GradientMovieScaled, EveryRowOfAHorizontalGradientIsTheFirst) {
  // Grey from black on the left to white on the right, the same in every row.
  const PatternMovie movie{"nullsrc=s=320x240:r=25,geq=lum='X*255/319':cb=128:cr=128", "mpeg1video", "mpg"};
  movie::VideoFrame picture = firstPicture(patternMovieBytes(movie), 640, 480);
  const std::string first = rowText(picture, 0);
  for (int row = 1; row < 480; ++row)
    ASSERT_EQ(rowText(picture, row), first) << "row " << row << ": " << firstDifference(rowText(picture, row), first);
}

TEST(GradientMovieScaled, TheLastRowIsTheSourcesLastRow) {
  // Dark at the top to full white at the bottom; stretched, the bottom edge keeps the last
  // source row's colour.
  const PatternMovie movie{"nullsrc=s=320x240:r=25,geq=lum='16+Y*219/239':cb=128:cr=128", "mpeg1video", "mpg"};
  const std::string bytes = patternMovieBytes(movie);
  movie::VideoFrame source = firstPicture(bytes, 320, 240);
  movie::VideoFrame stretched = firstPicture(bytes, 640, 480);
  const std::string sourceLast = rowText(source, 239);
  std::string doubled;
  for (size_t i = 0; i < sourceLast.size(); i += 3) doubled += sourceLast.substr(i, 3) + sourceLast.substr(i, 3);
  EXPECT_EQ(rowText(stretched, 479), doubled) << firstDifference(rowText(stretched, 479), doubled);
  EXPECT_EQ(rowText(stretched, 478), rowText(stretched, 479)) << "the last source row covers two screen rows";
}

TEST(WhiteMovieOnTheScreen, FillsTheScreenshotToTheLastRow) {
  GameFolder game;
  writeMovie(game, "op.mpg", {.colours = {"0xffffff"}, .sound = false});
  game.writeScript("0.txt", gameScript("bg black,1\nmpegplay \"op.mpg\",0\nend"));
  ScreenshotRun run = runForScreenshot(game, {.extraArguments = {"--time-limit", "600"}});
  ASSERT_EQ(run.result.status, 3) << run.result.standardError;
  for (int y : {0, 240, 478, 479})
    for (int x : {0, 320, 639}) {
      Rgb pixel = run.image.at(x, y);
      EXPECT_EQ(describe(pixel), describe(Rgb{255, 255, 255})) << x << "," << y;
    }
}

}  // namespace
}  // namespace torvane::testing
