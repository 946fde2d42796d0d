// The movie decoder and speech are modules loaded on first use: a start that plays no movie maps
// none of their libraries, the first movie loads the movie module, the program finds its modules
// beside an installed copy of itself, and a missing or broken module is reported only where a
// movie is wanted.

#include "movie/codec_module.h"
#include "platform/modules.h"
#include "platform/speechd_speech.h"
#include "support/game_folder.h"
#include "support/movie_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The dynamic linker names every object it maps on stderr.
RunOptions tracingLoads() {
  // The trace shares standard error with the program's own warnings, so the tests search that
  // stream for pieces of text and never compare it whole.
  RunOptions options;
  options.environment = {"LD_DEBUG=files"};
  return options;
}

TEST(Modules, AStartWithoutMoviesOrSpeechMapsNoneOfTheirLibraries) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("bg black,1\nwait 100\nend"));
  // A program that died early would map none of the libraries either, so the exit status is
  // asserted before their absence is checked.
  RunResult result = runHeadless(game, tracingLoads());
  ASSERT_EQ(result.status, 0) << result.standardError;
  // The names carry no version or suffix, so libavcodec matches whatever version number follows it
  // in the trace.
  for (const char* library : {"libavcodec", "libavformat", "libswscale", "libspeechd", "torvane-movie", "torvane-speechd"})
    EXPECT_FALSE(mentions(result.standardError, library)) << library;
}

TEST(Modules, TheFirstMovieLoadsTheMovieModule) {
  GameFolder game;
  writeMovie(game, "op.mpg", {.colours = {"0xff0000"}, .segmentMs = 200, .sound = false});
  game.writeScript("0.txt", gameScript("mpegplay \"op.mpg\",0\nend"));
  RunResult result = runHeadless(game, tracingLoads());
  ASSERT_EQ(result.status, 0) << result.standardError;
  // A warning about a failed load names the module file too, so this match alone does not prove
  // success; the mapped libavcodec and the absent "cannot play" do.
  EXPECT_TRUE(mentions(result.standardError, "torvane-movie.so"));
  EXPECT_TRUE(mentions(result.standardError, "libavcodec"));
  EXPECT_FALSE(mentions(result.standardError, "cannot play")) << result.standardError;
}

// A copy of the program in a prefix of its own, as `cmake --install` lays it out.
struct InstalledCopy {
  // Members are initialised in the order they are declared, and each path is built from the one
  // before, so this order must stay.
  GameFolder prefix;
  fs::path binary = prefix.path() / "bin" / "torvane";
  // Normalising works on the text alone, so the folder need not exist yet. A relative folder of
  // ../lib, say, would turn prefix/bin/../lib into prefix/lib.
  fs::path moduleFolder = (binary.parent_path() / TORVANE_MODULE_RELATIVE_DIR).lexically_normal();

  // Both folders must exist before anything is copied, as copy_file creates no parents. The module
  // folder stays empty, so each test decides what the program finds there.
  InstalledCopy() {
    fs::create_directories(binary.parent_path());
    fs::create_directories(moduleFolder);
    fs::copy_file(TORVANE_BINARY, binary);
  }
};

RunResult runCopy(const InstalledCopy& copy, const GameFolder& game) {
  // The configuration folder lies inside the game folder, which keeps the user's own settings out
  // of the run.
  return runProgram(copy.binary.string(), {"--headless", game.path().string()}, 30,
                    {"LD_DEBUG=files", "XDG_CONFIG_HOME=" + (game.path() / "config").string()});
}

TEST(Modules, AnInstalledProgramLoadsTheModuleFromTheLibFolderOfItsPrefix) {
  InstalledCopy copy;
  fs::copy_file(TORVANE_MOVIE_MODULE, copy.moduleFolder / "torvane-movie.so");
  GameFolder game;
  writeMovie(game, "op.mpg", {.colours = {"0xff0000"}, .segmentMs = 200, .sound = false});
  game.writeScript("0.txt", gameScript("mpegplay \"op.mpg\",0\nend"));
  RunResult result = runCopy(copy, game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  // The whole path is matched because the file name alone would not tell which folder the module
  // came from.
  EXPECT_TRUE(mentions(result.standardError, (copy.moduleFolder / "torvane-movie.so").string())) << result.standardError;
}

TEST(Modules, AProgramOutsideTheBuildTreeNeverLoadsTheBuildTreesModule) {
  InstalledCopy copy;  // with no module beside it
  GameFolder game;
  writeMovie(game, "op.mpg", {.colours = {"0xff0000"}, .segmentMs = 200, .sound = false});
  game.writeScript("0.txt", gameScript("mpegplay \"op.mpg\",0\nend"));
  RunResult result = runCopy(copy, game);
  // A movie that cannot be played does not fail the run: the script goes on to its end and the
  // status is 0.
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_FALSE(mentions(result.standardError, fs::path(TORVANE_MOVIE_MODULE).lexically_normal().string()))
      << result.standardError;
}

TEST(Modules, ABrokenModuleIsReportedOnlyWhereAMovieIsWanted) {
  InstalledCopy copy;
  {
    // This folder only serves to write the bad file, which is copied out before the scope ends.
    GameFolder broken;
    broken.writeBytes("torvane-movie.so", "not a shared object");
    fs::copy_file(broken.path() / "torvane-movie.so", copy.moduleFolder / "torvane-movie.so");
  }
  GameFolder still;
  still.writeScript("0.txt", gameScript("bg white,1\nend"));
  RunResult quiet = runCopy(copy, still);
  EXPECT_EQ(quiet.status, 0);
  // These words are part of the warning expected from the second run; if its wording changes,
  // change both, or this check passes without testing anything.
  EXPECT_FALSE(mentions(quiet.standardError, "movie decoder")) << quiet.standardError;

  GameFolder movie;
  writeMovie(movie, "op.mpg", {.colours = {"0xff0000"}, .segmentMs = 200, .sound = false});
  movie.writeScript("0.txt", gameScript("mpegplay \"op.mpg\",0\nend"));
  RunResult warned = runCopy(copy, movie);
  EXPECT_EQ(warned.status, 0);
  EXPECT_TRUE(mentions(warned.standardError, "cannot play op.mpg: no movie decoder: " +
                                                 (copy.moduleFolder / "torvane-movie.so").string() + " cannot be loaded"))
      << warned.standardError;
}

TEST(Modules, LookupNamesWhatIsMissing) {
  std::string reason;
  EXPECT_EQ(platform::moduleSymbol("torvane-absent", "anything", reason), nullptr);
  EXPECT_TRUE(mentions(reason, "the module torvane-absent.so is not installed (looked in ")) << reason;
  for (const fs::path& folder : platform::moduleFolders()) EXPECT_TRUE(mentions(reason, folder.string())) << reason;

  // Cleared so that text left by the previous lookup cannot satisfy the next check.
  reason.clear();
  // Here the module itself is found and only the symbol is missing, which gives a different reason
  // from an absent file.
  EXPECT_EQ(platform::moduleSymbol(movie::kMovieModule, "torvaneMovieCodecV0", reason), nullptr);
  EXPECT_TRUE(mentions(reason, "torvane-movie.so has no torvaneMovieCodecV0")) << reason;

  // Both real modules are loaded into the test process itself, and the reason is printed if a
  // lookup fails.
  for (auto [module, symbol] : {std::pair{movie::kMovieModule, movie::kMovieCodecSymbol},
                                std::pair{platform::kSpeechModule, platform::kSpeechModuleSymbol}}) {
    reason.clear();
    EXPECT_NE(platform::moduleSymbol(module, symbol, reason), nullptr) << module << ": " << reason;
  }
}

}  // namespace
}  // namespace torvane::testing
