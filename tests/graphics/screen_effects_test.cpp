// Screen effects seen from outside: the overlays and filters in screenshots, with pixels worked
// out from their formulas; the shakes and the white-out zoom by the virtual time they take and
// the picture they leave. The screen is 320 × 240.

#include "graphics/mul_table.h"
#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace torvane::testing {
namespace {

// Runs short scripts in a GameFolder and reads the outcome in one of three ways: the screenshot's
// pixels, the engine's surfaces and virtual clock after an in-process run, or samples that a
// recording platform takes in present() while frames are shown. The helpers put the mode line in
// front of a script and write the pictures before the run starts. Expected colours follow from a
// background whose pixels are known, either one solid colour or a gradient that stores a pixel's
// own coordinates in its channels. A recorder is handed over to the run, so its samples must be
// read while the returned run is still in scope.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string screenGame(const std::string& body) { return ";mode320\n" + gameScript(body); }

// An empty `files` means the script needs no pictures. The folder is a local, so the run has to
// finish here, and the returned run carries the image and the exit result the tests look at.
ScreenshotRun runScreen(const std::string& body, const std::function<void(GameFolder&)>& files = {}) {
  GameFolder game;
  if (files) files(game);
  game.writeScript("0.txt", screenGame(body));
  return runForScreenshot(game);
}

// 0x0A141E is red 10, green 20, blue 30. The filter, white-out and mask tests compute their
// expected colours from these three numbers, so a change here changes them too.
void solidBackground(GameFolder& game) { writeSolidBmp(game, "bg.bmp", kWidth, kHeight, 0x0A141E); }

TEST(BarOverlay, FillsItsShareOfTheWidth) {
  // Value 50 of maximum 100 fills half of the 200 pixels, so the bar covers columns 10 to 109 and,
  // being 8 high, rows 10 to 17.
  ScreenshotRun run = runScreen("bar 0,50,10,10,200,8,100,#ff0000\nprint 1");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  EXPECT_EQ(run.image.at(10, 10), red);
  // The last pixel inside, at the bottom right corner. The three black checks below sit one pixel
  // past the right, bottom and left edges, so a bar that is one pixel too long or misplaced fails.
  EXPECT_EQ(run.image.at(109, 17), red);
  EXPECT_EQ(run.image.at(110, 10), black);
  EXPECT_EQ(run.image.at(10, 18), black);
  EXPECT_EQ(run.image.at(9, 10), black);
}

TEST(BarOverlay, ValueZeroDrawsNothing) {
  ScreenshotRun run = runScreen("bar 3,0,10,10,200,8,100,#ff0000\nprint 1");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(10, 10), (Rgb{0, 0, 0}));
}

TEST(BarOverlay, MovedBarLeavesItsOldPlaceAndClearedBarsGoAtTheNextRedraw) {
  // Both commands use bar number 0, so the second replaces the first. (5,1) lies in the old 20 × 4
  // area at the origin and (55,51) in the new one at (50,50).
  ScreenshotRun moved = runScreen("bar 0,100,0,0,20,4,100,#00ff00\nprint 1\nbar 0,100,50,50,20,4,100,#00ff00\nprint 1");
  ASSERT_EQ(moved.result.status, 0) << moved.result.standardError;
  EXPECT_EQ(moved.image.at(5, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(moved.image.at(55, 51), (Rgb{0, 255, 0}));

  // The picture is examined after both the print and the bg that follow barclear, so this case
  // does not tell which of the two redraws took the bar away.
  ScreenshotRun cleared = runScreen("bar 0,100,0,0,20,4,100,#00ff00\nprint 1\nbarclear\nprint 1\nbg black,1");
  ASSERT_EQ(cleared.result.status, 0) << cleared.result.standardError;
  EXPECT_EQ(cleared.image.at(5, 1), (Rgb{0, 0, 0}));
}

TEST(BarOverlay, ZeroMaximumDrawsNothing) {
  // With a maximum of 0 the share value / maximum has no result. The command must neither fail nor
  // paint a full bar; status 0 and a black corner pin down both.
  ScreenshotRun run = runScreen("bar 0,5,0,0,20,4,0,#00ff00\nprint 1");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(0, 0), (Rgb{0, 0, 0}));
}

// Ink of the pixels in columns [from, to) of rows 0-15: the largest red and whether any other
// channel was touched.
struct Ink {
  // The defaults describe an untouched black range, so red 0 means that nothing was drawn there.
  int red = 0;
  bool otherChannels = false;
};

// The range is half open so that neighbouring cells, such as 0 to 32 and 32 to 48, share no
// column. Sixteen rows match the 16-pixel cells the scripts ask for.
Ink inkIn(const PngImage& image, int from, int to) {
  Ink ink;
  for (int y = 0; y < 16; ++y)
    for (int x = from; x < to; ++x) {
      Rgb colour = image.at(x, y);
      // Taking the brightest red of the range keeps the tests independent of the digit's shape in
      // the font.
      ink.red = std::max(ink.red, colour.red);
      ink.otherChannels = ink.otherChannels || colour.green != 0 || colour.blue != 0;
    }
  return ink;
}

TEST(NumberOverlay, ShowsTheDigitInTheThirdCell) {
  // The number is right-aligned in three cells of 16 pixels: columns 0-15 and 16-31 stay blank for
  // a one-digit value, and the 7 falls into columns 32-47.
  ScreenshotRun run = runScreen("prnum 1,7,0,0,16,16,#ff0000\nprint 1");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(inkIn(run.image, 0, 32).red, 0) << "two blanks before the digit";
  Ink digit = inkIn(run.image, 32, 48);
  // A threshold instead of 255 asks for clearly visible ink without tying the test to the exact
  // coverage of one glyph.
  EXPECT_GT(digit.red, 128);
  EXPECT_FALSE(digit.otherChannels) << "drawn in the overlay colour over black";
  EXPECT_EQ(inkIn(run.image, 48, 80).red, 0) << "nothing beyond three cells";
}

TEST(NumberOverlay, ClearedNumbersGoAtTheNextRedraw) {
  // 777 puts ink into all three cells, so a leftover in whichever cell would show. No print
  // follows prnumclear; the bg command does the redraw.
  ScreenshotRun run = runScreen("prnum 1,777,0,0,16,16,#ff0000\nprint 1\nprnumclear\nbg black,1");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(inkIn(run.image, 0, 48).red, 0);
}

struct FilterCase {
  const char* name;
  // Script lines placed between the background and the final print. The cases that switch a filter
  // off print once in between, so the filter has been on the window before it is removed.
  const char* commands;
  // For tint #ff8000 the grey 20 gives (20, 10, 0), since 0x80 × 20 / 255 is 10. With nega 2 the
  // negative is taken after that: (235, 245, 255). With nega 1 it is taken first, so the tint
  // works on grey 235.
  Rgb expected;  // of the background 0x0A141E
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const FilterCase& test, std::ostream* out) { *out << test.name; }

class ScreenFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ScreenFilter, ChangesTheComposedPicture) {
  // The filters work when the picture is composed, so the closing print is what makes the last
  // command of a case visible in the screenshot.
  ScreenshotRun run = runScreen(std::string("bg \"bg.bmp\",1\n") + GetParam().commands + "\nprint 1", solidBackground);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(100, 100), GetParam().expected);
}

// Grey of the background: (30 + 20 + 10) / 3 = 20; of its negative: (225 + 235 + 245) / 3 = 235.
INSTANTIATE_TEST_SUITE_P(
    Filters, ScreenFilter,
    ::testing::Values(FilterCase{"negative", "nega 1", {245, 235, 225}},
                      FilterCase{"negative_then_off", "nega 1\nprint 1\nnega 0", {10, 20, 30}},
                      FilterCase{"monochrome", "monocro #ff8000", {mul(255, 20), mul(0x80, 20), 0}},
                      FilterCase{"monochrome_upper_case_digits", "monocro #FF8000", {20, 10, 0}},
                      FilterCase{"monochrome_from_a_string", "mov $1,\"#ff8000\"\nmonocro $1", {20, 10, 0}},
                      FilterCase{"monochrome_off_from_a_string", "monocro #ff8000\nprint 1\nmonocro \"OFF\"",
                                 {10, 20, 30}},
                      FilterCase{"monochrome_off", "monocro #ff8000\nprint 1\nmonocro off", {10, 20, 30}},
                      FilterCase{"negative_before_monochrome", "nega 1\nmonocro #ff8000",
                                 {mul(255, 235), mul(0x80, 235), 0}},
                      FilterCase{"negative_after_monochrome", "nega 2\nmonocro #ff8000",
                                 {255 - mul(255, 20), 255 - mul(0x80, 20), 255}}),
    CaseName{});

class ScreenEffectErrors : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScreenEffectErrors, ReportTitleAndMessage) { expectOutcome(GetParam()); }

// Two messages keep two mistakes apart. A word other than off, a string without # or a number is
// told what may follow monocro; text that starts with # but is no six-digit colour is told the
// colour format. A missing last argument of bar already fails at the comma before it.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScreenEffectErrors,
    ::testing::Values(
        ScriptCase{"monocro_word_other_than_off", "", "monocro on",
                   "構文エラー: monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"},
        ScriptCase{"monocro_string_without_colour", "", "monocro \"red\"",
                   "構文エラー: monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"},
        ScriptCase{"monocro_number", "", "monocro 5",
                   "構文エラー: monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"},
        ScriptCase{"monocro_bad_digit", "", "monocro #12345g",
                   "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
        ScriptCase{"bar_short_colour", "", "bar 0,1,0,0,1,1,1,\"#12\"",
                   "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
        ScriptCase{"bar_missing_colour", "", "bar 0,1,0,0,1,1,1",
                   "構文エラー: コンマが必要なところにコンマが有りません。"}),
    CaseName{});

// Virtual milliseconds a body takes, against the same game ending at once.
uint32_t virtualDuration(const std::string& body, const std::function<void(GameFolder&)>& files = {}) {
  // Both runs get the same files and the same mode line, so whatever time the start of a game
  // takes is equal in both and cancels out in the subtraction.
  auto clockAtEnd = [&](const std::string& script) {
    GameFolder game;
    if (files) files(game);
    game.writeScript("0.txt", screenGame(script));
    InProcessRun run = runInProcess(game);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // has to return one.
    EXPECT_FALSE(run.error) << run.error->message;
    return run.platform->milliseconds();
  };
  return clockAtEnd(body + "\nend") - clockAtEnd("end");
}

TEST(Shakes, TakeTheirStatedTime) {
  EXPECT_EQ(virtualDuration("quake 5,1000"), 1000u) << "10 shakes of 100 ms";
  EXPECT_EQ(virtualDuration("quakex 2,320"), 320u) << "2 rounds of 16 positions of 10 ms";
  EXPECT_EQ(virtualDuration("quakey 3,480"), 480u) << "3 rounds of 16 positions of 10 ms";
  // Zero rounds leave no positions to share the 320 ms among, so the command must return at once
  // instead of dividing by zero or waiting out the time.
  EXPECT_EQ(virtualDuration("quakex 0,320"), 0u);
}

TEST(Shakes, LeaveTheWindowShowingTheScreenUnshifted) {
  GameFolder game;
  // Green and red together hold x, and blue holds y: column 300 becomes red 1, green 44. No two
  // pixels are alike, so a picture left shifted by even one pixel differs from the screen.
  writeBmp(game, "bg.bmp", kWidth, kHeight, [](int x, int y) { return static_cast<uint32_t>(x << 8 | y); });
  game.writeScript("0.txt", screenGame("bg \"bg.bmp\",1\nquake 5,300\nquakex 2,64\nquakey 2,64\nend"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  // Compares the complete buffers once, after the third shake, so what it sees is the state the
  // last command left.
  EXPECT_EQ(run.engine->graphics.windowContents.pixels, run.engine->screenSurface.pixels);
}

// A headless platform that remembers, of every frame the window shows, how far the picture is
// moved: the screen's pixel (x, y) holds red = x, green = y and blue = 1.
class ShiftRecorder : public platform::HeadlessPlatform {
 public:
  ShiftRecorder() : HeadlessPlatform({}, platform::TimeLimit{}) {}
  struct Frame {
    int dx;
    int dy;
    bool stripBlack;  // the uncovered strip next to the moved picture is black
  };
  // Filled by present() in display order, beginning with the first frame that shows the
  // background.
  std::vector<Frame> frames;

  // Replaces the base method without calling it: the frame is sampled here and goes no further.
  void present(const platform::FrameView& frame) override {
    // Turns coordinates counted from the top left into an address. Rows are stored bottom first,
    // hence height - 1 - y, and a pixel is three bytes in the order blue, green, red.
    auto pixel = [&](int x, int y) {
      return frame.pixels + static_cast<size_t>(frame.height - 1 - y) * frame.stride + x * 3;
    };
    // Far enough from the edges that shifts of up to 32 pixels keep picture under the sample
    // point; a black strip there would make the next line drop the frame.
    const uint8_t* centre = pixel(100, 100);
    if (centre[0] != 1) return;  // not the background picture yet
    // The sample tells which source pixel arrived at (100,100). A picture moved 8 to the right
    // shows source column 92 there, so dx = 100 - 92 = 8; positive values mean right and down.
    const int dx = 100 - centre[2], dy = 100 - centre[1];
    // Stays true for a picture that is unmoved or moved left or up; the strip is examined for
    // positive shifts.
    bool stripBlack = true;
    // Moved by 8, columns 0 to 7 are uncovered, and column dx - 1 is the last of them. Red alone
    // could not tell, because source column 0 has red 0 as well; green would be 100 in the picture
    // and blue 1, so these two expose picture left in the strip.
    if (dx > 0) stripBlack = pixel(dx - 1, 100)[2] == 0 && pixel(dx - 1, 100)[1] == 0 && pixel(0, 100)[0] == 0;
    if (dy > 0) stripBlack = stripBlack && pixel(100, dy - 1)[2] == 0 && pixel(100, dy - 1)[1] == 0;
    frames.push_back({dx, dy, stripBlack});
  }
};

std::vector<ShiftRecorder::Frame> shakeFrames(const std::string& shake) {
  GameFolder game;
  // Columns run to 319, which does not fit in a byte. The mask below keeps x inside the red
  // channel; around the sample point at 100 the value is still the plain column number.
  writeBmp(game, "bg.bmp", kWidth, kHeight,
           [](int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | y << 8 | 1); });
  game.writeScript("0.txt", screenGame("bg \"bg.bmp\",1\n" + shake + "\nend"));
  auto recorder = std::make_unique<ShiftRecorder>();
  // runInProcess takes ownership of the recorder, so this plain pointer is the way back to it. The
  // frames are copied into the result before `run` is destroyed.
  ShiftRecorder* frames = recorder.get();
  InProcessRun run = runInProcess(game, std::move(recorder));
  EXPECT_FALSE(run.error);
  // The frames from the first moved one on.
  auto first = std::find_if(frames->frames.begin(), frames->frames.end(),
                            [](const ShiftRecorder::Frame& frame) { return frame.dx != 0 || frame.dy != 0; });
  // Steps back one frame so that the list opens with the unshifted picture, unless the first
  // recorded frame is already moved and there is nothing before it. If nothing moved, only the
  // last recorded frame is returned.
  return {first == frames->frames.begin() ? first : first - 1, frames->frames.end()};
}

TEST(Shakes, DampedShakeVisitsSixteenPositionsPerRound) {
  std::vector<ShiftRecorder::Frame> frames = shakeFrames("quakex 2,64");
  std::vector<int> offsets;
  for (const auto& frame : frames) {
    offsets.push_back(frame.dx);
    EXPECT_EQ(frame.dy, 0);
    EXPECT_TRUE(frame.stripBlack) << "at " << frame.dx;
  }
  // A round goes out in four steps, back in four, and does the same on the other side. The second
  // round steps by 4 instead of 8 and so peaks at 16 instead of 32. That makes 2 × 16 frames and
  // one more unshifted one, 33 in total.
  const std::vector<int> expected = {0, 8, 16, 24, 32, 24, 16, 8, 0, -8, -16, -24, -32, -24, -16, -8,
                                     0, 4, 8,  12, 16, 12, 8,  4, 0, -4, -8,  -12, -16, -12, -8,  -4, 0};
  EXPECT_EQ(offsets, expected);

  std::vector<int> vertical;
  for (const auto& frame : shakeFrames("quakey 1,16")) vertical.push_back(frame.dy);
  // The single vertical round steps by 3 up to 12, while the last horizontal round above steps by
  // 4 up to 16.
  EXPECT_EQ(vertical, (std::vector<int>{0, 3, 6, 9, 12, 9, 6, 3, 0, -3, -6, -9, -12, -9, -6, -3, 0}));
}

TEST(Shakes, RandomShakeMovesByMultiplesOfTheAmplitudeUpToThreeTimes) {
  std::vector<ShiftRecorder::Frame> frames = shakeFrames("quake 5,1000");
  ASSERT_GE(frames.size(), 10u);
  // Ten shakes, then the unshifted screen.
  for (size_t i = frames.size() - 11; i + 1 < frames.size(); ++i) {
    // The offsets are random, so the test pins their grid: -15 to 15 in steps of 5. A negative
    // multiple also leaves remainder 0 in C++, so the sign needs no special care.
    EXPECT_EQ(frames[i].dx % 5, 0);
    EXPECT_EQ(frames[i].dy % 5, 0);
    EXPECT_LE(std::abs(frames[i].dx), 15);
    EXPECT_LE(std::abs(frames[i].dy), 15);
  }
  EXPECT_EQ(frames.back().dx, 0);
  EXPECT_EQ(frames.back().dy, 0);
}

TEST(WhiteOut, TakesTwentyEightStepsAndLeavesTheScreenWhite) {
  // The second run also loads and shows the background, so the difference is the white-out alone:
  // 28 steps of 10 ms.
  EXPECT_EQ(virtualDuration("bg \"bg.bmp\",1\nflushout 270", solidBackground) -
                virtualDuration("bg \"bg.bmp\",1", solidBackground),
            280u);
  // Uses the other command name, yugami, which must end in the same white screen as flushout.
  ScreenshotRun run = runScreen("bg \"bg.bmp\",1\nyugami 270", solidBackground);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  // Two opposite corners and the centre. The first element is spelled as a pair so that the braces
  // after it take the same type.
  for (auto [x, y] : {std::pair{0, 0}, {319, 239}, {160, 120}}) EXPECT_EQ(run.image.at(x, y), (Rgb{255, 255, 255}));
}

// Remembers the centre pixel (blue, green, red) of every frame shown.
class CentreRecorder : public platform::HeadlessPlatform {
 public:
  CentreRecorder() : HeadlessPlatform({}, platform::TimeLimit{}) {}
  std::vector<Rgb> centres;
  void present(const platform::FrameView& frame) override {
    // The middle row, whichever way up the rows are stored; with a solid background the one-row
    // difference does not matter.
    const uint8_t* pixel = frame.pixels + static_cast<size_t>(frame.height / 2) * frame.stride + frame.width / 2 * 3;
    centres.push_back({pixel[2], pixel[1], pixel[0]});
  }
};

TEST(WhiteOut, EachStepLaysTheBrightenedCentreOverTheSceneAtAQuarter) {
  GameFolder game;
  solidBackground(game);
  game.writeScript("0.txt", screenGame("bg \"bg.bmp\",1\nflushout 27\nend"));
  auto recorder = std::make_unique<CentreRecorder>();
  CentreRecorder* frames = recorder.get();
  InProcessRun run = runInProcess(game, std::move(recorder));
  ASSERT_FALSE(run.error);
  const Rgb background{10, 20, 30};
  auto first = std::find_if(frames->centres.begin(), frames->centres.end(),
                            [&](const Rgb& colour) { return colour == background; });
  // Two searches are needed. The first skips frames shown before the background appeared, which
  // also differ from it; the second then finds the first frame of the white-out.
  first = std::find_if(first, frames->centres.end(), [&](const Rgb& colour) { return colour != background; });
  // Guards the loop below, which reads 28 frames through `first`. If either search came to the
  // end, the distance is 0 and the test stops here.
  ASSERT_GE(frames->centres.end() - first, 28);
  // Step i: the unchanged screen raised by 8i, blended at 64 over the scene of the step before.
  Rgb scene = background;
  for (int i = 4; i <= 31; ++i, ++first) {
    // At i = 4 the background (10, 20, 30) is raised to (42, 52, 62). At i = 31 the raise is 248,
    // all three channels pass 255, and the clamp makes them white.
    auto raised = [&](int channel) { return std::min(255, channel + 8 * i); };
    // The result goes back into `scene` because the steps build on one another, while the raised
    // colour starts afresh from the unchanged background. Swapping these two roles would give
    // different colours from the second step on.
    scene = blend(Rgb{raised(10), raised(20), raised(30)}, scene, 64);
    ASSERT_EQ(*first, scene) << "step " << i;
  }
  // The last step lays a quarter of white over a darker scene and cannot reach 255 itself, so the
  // pure white has to come from a frame shown after the steps.
  EXPECT_EQ(frames->centres.back(), (Rgb{255, 255, 255}));
}

TEST(WhiteOut, SpritesComeBackOverTheWhiteBackground) {
  // The sprite is on screen before the white-out, then hidden and shown again before the final
  // print. This checks that it is drawn with its own colours over a background that has become
  // white.
  ScreenshotRun run = runScreen("bg \"bg.bmp\",1\nlsp 5,\":c;sp.bmp\",10,10\nprint 1\nflushout 27\nprint 1\nvsp 5,0\n"
                                "vsp 5,1\nprint 1",
                                [](GameFolder& game) {
                                  solidBackground(game);
                                  writeSolidBmp(game, "sp.bmp", 8, 8, 0x112233);
                                });
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(12, 12), (Rgb{0x11, 0x22, 0x33}));
  EXPECT_EQ(run.image.at(100, 100), (Rgb{255, 255, 255}));
}

TEST(Panorama, StretchesTheColumnsTowardsTheEdges) {
  GameFolder game;
  // Green holds the source row, so reading green from the result tells directly which row was
  // drawn there.
  writeBmp(game, "bg.bmp", kWidth, kHeight,
           [](int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | y << 8); });
  game.writeScript("0.txt", screenGame("bg \"bg.bmp\",1\npanoramatest\nend"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  const graphics::Surface& scene = run.engine->graphics.scene;
  auto greenAt = [&](int x, int y) { return scene.rowFromTop(y)[x * 3 + 1]; };
  // Column 0: t = cos(-1.57), margin = trunc(320 × (1 − t) / 24) = 13; rows 13 … 226 over 240.
  EXPECT_EQ(greenAt(0, 0), 13);
  // 239 × 214 / 240 is 213 in integers, which gives row 226. The 214 rows are what remains of 240
  // after a margin of 13 at both ends.
  EXPECT_EQ(greenAt(0, 239), 13 + 239 * 214 / 240);
  EXPECT_EQ(greenAt(160, 0), 0) << "the centre column keeps its rows";
  EXPECT_EQ(greenAt(160, 239), 239);
  // Byte 1 is the green of column 0. It would be 13, as in the scene above, had the stretched
  // picture been written into the screen.
  EXPECT_EQ(run.engine->screenSurface.rowFromTop(0)[1], 0) << "the screen itself is not changed";
}

// --screenshot writes the last frame put on the window, also where a command drew straight onto
// it and nothing repainted it from the screen since (runs ended by --time-limit stop in the
// middle of a command).
struct WindowFrameCase {
  const char* name;
  const char* body;
  int timeLimit;  // 0: the game ends with `end`
  // Called with the decoded screenshot once the exit status has matched.
  std::function<void(const PngImage&)> check;
};

void PrintTo(const WindowFrameCase& test, std::ostream* out) { *out << test.name; }

class Screenshot : public ::testing::TestWithParam<WindowFrameCase> {};

TEST_P(Screenshot, ShowsTheLastFrameOnTheWindow) {
  const WindowFrameCase& test = GetParam();
  GameFolder game;
  // Red and green give a pixel's place, and blue 1 tells the background from black even at (0,0).
  writeBmp(game, "bg.bmp", kWidth, kHeight, [](int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | y << 8 | 1); });
  writeSolidBmp(game, "red.bmp", 20, 20, 0xFF0000);
  // A timed case gets no end command, because the time limit stops it while its effect is still
  // running.
  game.writeScript("0.txt", screenGame(std::string("bg \"bg.bmp\",1\n") + test.body + (test.timeLimit ? "" : "\nend")));
  RunOptions options;
  if (test.timeLimit) options.extraArguments = {"--time-limit", std::to_string(test.timeLimit)};
  ScreenshotRun run = runForScreenshot(game, options);
  // Status 3 marks a run ended by the time limit. Getting 0 in a timed case would mean that the
  // effect finished and the picture is not from its middle.
  ASSERT_EQ(run.result.status, test.timeLimit ? 3 : 0) << run.result.standardError;
  test.check(run.image);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Screenshot,
    ::testing::Values(
        WindowFrameCase{"panorama_shows_the_stretched_scene", "panoramatest", 0,
                        [](const PngImage& image) {
                          EXPECT_EQ(image.at(0, 0).green, 13);  // the first column's rows 13 … 226 over 240
                          EXPECT_EQ(image.at(160, 0).green, 0);
                        }},
        // 1000 ms a position: two seconds after the start the picture stands 4 pixels right.
        WindowFrameCase{"damped_shake_shows_the_moved_picture_and_a_black_strip", "quakex 1,16000", 2000,
                        [](const PngImage& image) {
                          EXPECT_EQ(image.at(2, 100), (Rgb{0, 0, 0}));
                          // Moved right by 4, columns 0 to 3 are uncovered, and column 10 shows
                          // source column 6 with its row and blue unchanged.
                          EXPECT_EQ(image.at(10, 100), (Rgb{6, 100, 1}));
                        }},
        WindowFrameCase{"white_out_shows_its_step", "flushout 27000", 3000,
                        [](const PngImage& image) {
                          const Rgb centre = image.at(160, 120);
                          // The colour at this moment depends on the step reached, so only the two
                          // ends are excluded: the untouched picture and the finished white.
                          EXPECT_NE(centre, (Rgb{160, 120, 1})) << "the screen's own picture";
                          EXPECT_NE(centre, (Rgb{255, 255, 255})) << "the end of the white-out";
                        }},
        WindowFrameCase{"image_statistics_show_the_picture_at_the_top_left", "grptest \"red.bmp\"", 0,
                        [](const PngImage& image) {
                          EXPECT_EQ(image.at(5, 5), (Rgb{255, 0, 0}));
                          // The 20 × 20 picture covers the corner, and the background outside it
                          // must still be on the window.
                          EXPECT_EQ(image.at(100, 100), (Rgb{100, 100, 1}));
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gradient, PaintsTheKeyColourFromTheFirstToTheLastRow) {
  // The key colour, pure green, fills rows 1 to 3 of the two left columns; the rest is red. Row 0
  // is left out on purpose of the coloured range, so it shows where the gradient starts counting.
  auto sprite = [](int x, int y) -> uint32_t { return (y >= 1 && y <= 3 && x < 2) ? 0x00FF00 : 0xFF0000; };
  ScreenshotRun run = runScreen("lsp 0,\":c;sp.bmp\",20,30\nsp_rgb_gradation 0,0,0,0,200,100,50,0,255,0,255\nprint 1",
                                [&](GameFolder& game) { writeBmp(game, "sp.bmp", 4, 5, sprite); });
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(20, 31), (Rgb{0, 0, 0}));
  // The gradient spans the rows that hold the key, not the whole sprite. Sprite row 2 is halfway
  // between rows 1 and 3, so it gets half of (200, 100, 50).
  EXPECT_EQ(run.image.at(21, 32), (Rgb{100, 50, 25}));
  EXPECT_EQ(run.image.at(20, 33), (Rgb{200, 100, 50}));
  EXPECT_EQ(run.image.at(22, 32), (Rgb{255, 0, 0})) << "other colours stay";
  EXPECT_EQ(run.image.at(20, 30), (Rgb{255, 0, 0}));
}

TEST(Gradient, AlphaMaskImagesTakeTheMaskValue) {
  // 4 × 2 alpha-mask image: colour columns 0-1, mask columns 2-3 (all opaque); the key sits
  // at (0, 0) only, so the row takes the start colour and its mask pixel 128.
  auto sprite = [](int x, int y) -> uint32_t {
    if (x >= 2) return 0x000000;
    return x == 0 && y == 0 ? 0x00FF00 : 0xFF0000;
  };
  // First and last key row coincide here, so there is no distance to interpolate over and the
  // start colour must be used. The solid background lies beneath to make the new mask value
  // visible.
  ScreenshotRun run = runScreen("bg \"bg.bmp\",1\nlsp 0,\":a;sp.bmp\",0,0\n"
                                "sp_rgb_gradation 0,200,100,50,0,0,0,0,255,0,128\nprint 1",
                                [&](GameFolder& game) {
                                  solidBackground(game);
                                  writeBmp(game, "sp.bmp", 4, 2, sprite);
                                });
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  // Mask 128 blends the colour at 255 − 128.
  EXPECT_EQ(run.image.at(0, 0), blend(Rgb{200, 100, 50}, Rgb{10, 20, 30}, 127));
  // This pixel is not the key, so it keeps its colour and its mask value 0, which is fully opaque.
  EXPECT_EQ(run.image.at(1, 0), (Rgb{255, 0, 0}));
}

TEST(Gradient, WithoutKeyColourChangesNothing) {
  // The key (1, 2, 3) does not occur in the sprite, so there is no first or last row. Both
  // gradient colours are black, so a pixel painted by mistake would show.
  ScreenshotRun run = runScreen("lsp 0,\":c;sp.bmp\",0,0\nsp_rgb_gradation 0,0,0,0,0,0,0,1,2,3,0\nprint 1",
                                [](GameFolder& game) { writeSolidBmp(game, "sp.bmp", 4, 4, 0x445566); });
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(1, 1), (Rgb{0x44, 0x55, 0x66}));
}

}  // namespace
}  // namespace torvane::testing
