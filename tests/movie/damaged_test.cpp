// Movie files that are damaged, cut short or not movies at all: one warning line and the script
// goes on (or, for AVI, the device's error), never a crash or a hang; and movies kept only in
// the archives, played from a temporary copy that is gone afterwards.

#include "script/dispatcher.h"
#include "support/archive_game.h"
#include "support/movie_files.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace torvane::testing {
namespace {

// Turns a time on the script's own timer into a time on the run's clock, in milliseconds: a click
// meant for 700 after resettimer is sent at 505 + 700 = 1205.
constexpr int kStart = 505;

// The film is made on the first call and kept, so the tests that share it pay for the encoding
// once. Callers that change the bytes must take a copy, as FlippedBytesNeverCrash does.
const std::string& redThenGreen() {
  static const std::string bytes = movieBytes({}, "mpg");
  return bytes;
}

// Runs the script in a game folder holding only this one file beside it. The bytes are written as
// they are, whatever the file's extension claims.
RunResult runWithFile(const std::string& name, const std::string& bytes, const std::string& body,
                      const std::string& input = "") {
  GameFolder game;
  game.writeBytes(name, bytes);
  game.writeScript("0.txt", gameScript(body));
  return runHeadless(game, {.input = input});
}

// Goes through each command that plays such a file, including a loop and an asynchronous start,
// which must not wait for a film that cannot begin. %2 is set on the last line before end, so its
// 7 proves that none of them stopped the script.
TEST(UndecodableMovie, IsNamedOnceAndTheScriptGoesOn) {
  RunResult run = runWithFile("bad.mpg", "this is no movie at all",
                              "mpegplay \"bad.mpg\",0\nmpegplay2 %1,\"bad.mpg\",0\nmovie \"bad.mpg\",loop\n"
                              "movie \"bad.mpg\",async\nmovie stop\nmov %2,7\nend");
  ASSERT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.dump().count("%1"), 0u);  // mpegplay2 gives 0
  EXPECT_EQ(run.dump()["%2"], "7");
  EXPECT_NE(run.standardError.find("torvane: warning: cannot play bad.mpg: "), std::string::npos) << run.standardError;
}

// The 1 after the name allows a click to end the film. Although nothing can be shown, the command
// still waits: the click at 700 gives a timer value from 700 up to 800, where an immediate return
// would give almost 0.
TEST(UndecodableMovie, WaitsForTheClickThatMayEndIt) {
  RunResult run = runWithFile("bad.mpg", "this is no movie at all",
                              "resettimer\nmpegplay \"bad.mpg\",1\ngettimer %1\nend",
                              "+" + std::to_string(kStart + 700) + " click 5 5\n");
  ASSERT_EQ(run.status, 0) << run.standardError;
  int elapsed = std::atoi(run.dump()["%1"].c_str());
  EXPECT_GE(elapsed, 700);
  EXPECT_LT(elapsed, 800);
}

TEST(UndecodableMovie, IsAWaitForThePlayerWhenAClickMayEndIt) {
  struct Case {
    const char* command;
    const char* input;
    int status;
    const char* variables;
  };
  // A `wait` line is the click that ends it, and that click is used up: the click wait after it
  // finds no input left. With no input at all the run ends in the movie, as at a click wait.
  for (const Case& test : {Case{"mpegplay \"bad.mpg\",1", "wait click 5 5\n", 4, "%2=1\n"},
                           Case{"mpegplay \"bad.mpg\",1", "", 4, ""},
                           Case{"mpegplay2 %1,\"bad.mpg\",1", "wait click 5 5\n", 4, "%2=1\n"},
                           Case{"movie \"bad.mpg\",click", "wait click 5 5\n", 4, "%2=1\n"},
                           Case{"movie \"bad.mpg\",loop,click", "", 4, ""},
                           Case{"movie \"bad.mpg\",click", "wait rclick 5 5\n", 4, ""},
                           Case{"mpegplay \"bad.mpg\",1", "wait click 5 5\nwait click 5 5\n", 0, "%2=1\n%3=1\n"}}) {
    const std::string name = std::string(test.command) + " with input \"" + test.input + "\"";
    // %2 tells that the script got past the film and %3 that it got past the click wait. One click
    // gives %2 only and status 4, when the input runs out; two clicks give both and status 0; a
    // right click does not end the film, so neither is set.
    RunResult run = runWithFile("bad.mpg", "this is no movie at all",
                                std::string(test.command) + "\nmov %2,1\nclick\nmov %3,1\nend", test.input);
    EXPECT_EQ(run.status, test.status) << name << "\n" << run.standardError;
    EXPECT_EQ(run.variables, test.variables) << name;
  }
}

TEST(UndecodableMovie, AviReportsTheDevicesError) {
  RunResult run = runWithFile("bad.avi", "RIFF....AVI junk", "avi \"bad.avi\",0\nend");
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 can match only at the start, so this checks that the error line begins
  // with the text.
  EXPECT_EQ(errorLine(run.standardError).rfind("AVI Error 1: ", 0), 0u) << run.standardError;
}

TEST(DamagedMovie, CutShortPlaysWhatIsThereAndEnds) {
  const std::string& whole = redThenGreen();
  // Half and a fifth of the file leave some of the film, while 100 and 2048 bytes leave little
  // more than its opening.
  for (size_t length : {whole.size() / 2, whole.size() / 5, size_t{100}, size_t{2048}}) {
    RunResult run = runWithFile("cut.mpg", whole.substr(0, length), "resettimer\nmpegplay \"cut.mpg\",0\ngettimer %1\nend");
    ASSERT_EQ(run.status, 0) << length << "\n" << run.standardError;
    // The whole film lasts about 2000 ms. The bound allows a little over that, so a cut film may
    // end early but must not wait for the part that is gone.
    EXPECT_LE(std::atoi(run.dump()["%1"].c_str()), 2030) << length;
  }
}

TEST(DamagedMovie, FlippedBytesNeverCrash) {
  std::string bytes = redThenGreen();
  // A fixed seed damages the same bytes in every run with the same C library, so a failure can be
  // repeated.
  std::srand(7);
  // Each step is 1 to 97 bytes long, which spreads the damage over the whole file, its headers
  // included.
  for (size_t i = 0; i < bytes.size(); i += 1 + static_cast<size_t>(std::rand() % 97))
    bytes[i] = static_cast<char>(std::rand());
  RunResult run = runWithFile("mangled.mpg", bytes, "mpegplay \"mangled.mpg\",0\nmov %2,1\nend");
  ASSERT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.dump()["%2"], "1");
}

TEST(AviMovie, FillsAnEightHundredPixelScreen) {
  GameFolder game;
  writeMovie(game, "op.avi", {.colours = {"0x0000ff"}, .sound = false, .videoCodec = "mpeg4"});
  game.writeScript("0.txt", ";mode800\n" + gameScript("avi \"op.avi\",0\nend"));
  // The time limit of 505 + 500 = 1005 stops the run while the film is still playing, hence the
  // status of 3 below and a picture of the film in the screenshot.
  ScreenshotRun run = runForScreenshot(game, {.extraArguments = {"--time-limit", std::to_string(kStart + 500)}});
  EXPECT_EQ(run.result.status, 3) << run.result.standardError;
  ASSERT_EQ(run.image.width, 800);
  // The two opposite corners show that the film is stretched to the full 800 by 600. Blue need
  // only be above 240 because the codec does not keep colours exactly.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{799, 599}}) EXPECT_GT(run.image.at(x, y).blue, 240) << x << "," << y;
}

TEST(ArchivedMovie, PlaysFromATemporaryCopyThatIsGoneAfterwards) {
  ArchiveGame archived;
  archived.writeArchive("arc.tva", {storedEntry("movie\\op.mpg", redThenGreen())});
  archived.command("tva");
  uint32_t before = archived.platform.milliseconds();
  archived.engine.script.buffer = "%1,\"movie\\op.mpg\",0\n";
  archived.engine.script.cursor = 0;
  script::dispatchCommand(archived.engine, "mpegplay2", script::Phase::Game);
  EXPECT_EQ(archived.engine.variables.getNum(1), 1);
  // The command returns only after the two seconds of film have passed, so the copy was played to
  // its end before the checks below find it gone.
  EXPECT_GE(archived.platform.milliseconds() - before, 2000u);
  EXPECT_FALSE(std::filesystem::exists(archived.engine.host.tempFolder / "op.mpg"));
  // Catches anything else left behind, such as a movie subfolder or a copy under another name.
  EXPECT_TRUE(std::filesystem::is_empty(archived.engine.host.tempFolder));
}

// With async the command returns while the film is still playing, so the temporary copy must
// outlive it. The stop form then closes the film and deletes the copy.
TEST(ArchivedMovie, AsynchronousCopyStaysUntilTheStopForm) {
  ArchiveGame archived;
  archived.writeArchive("arc.tva", {storedEntry("op.mpg", redThenGreen())});
  archived.command("tva");
  archived.engine.script.buffer = "\"op.mpg\",async\n";
  archived.engine.script.cursor = 0;
  script::dispatchCommand(archived.engine, "movie", script::Phase::Game);
  EXPECT_TRUE(std::filesystem::exists(archived.engine.host.tempFolder / "op.mpg"));
  archived.command("movie", "stop");
  EXPECT_FALSE(std::filesystem::exists(archived.engine.host.tempFolder / "op.mpg"));
  EXPECT_FALSE(archived.engine.movie.movieGraphOpen);
}

}  // namespace
}  // namespace torvane::testing
