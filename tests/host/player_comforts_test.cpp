// The player's comforts: the screenshot key, the window kept per game, muting while another
// window has the focus, the pointer hidden in full screen and the skip over read text.

#include "base/file_bytes.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "host/player_comforts.h"
#include "host/display_mode.h"
#include "host/window_proc.h"
#include "host/window_memory.h"
#include "platform/user_config.h"
#include "support/menu_input.h"
#include "support/png_image.h"
#include "support/scene_game.h"
#include "support/script_cases.h"
#include "support/sound_game.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A home of its own for a run: HOME, XDG_CONFIG_HOME and the pictures folder inside a temporary
// folder, so nothing reaches the user's own.
struct TemporaryHome {
  GameFolder root;
  fs::path home() const { return root.path() / "home"; }
  fs::path config() const { return home() / ".config"; }
  fs::path pictures() const { return home() / "Bilder"; }
  TemporaryHome() {
    fs::create_directories(config());
    std::ofstream(config() / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }
  std::vector<std::string> environment() const {
    return {"HOME=" + home().string(), "XDG_CONFIG_HOME=" + config().string()};
  }
  // Makes this the test process's own home too, for the in-process runs.
  void enter() const {
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  }
};

// --- the pictures folder and the screenshot key -------------------------------------------------

TEST(PicturesFolder, ReadFromTheUserDirsFileAsTheShellWould) {
  const fs::path home = "/home/player";
  struct Case {
    const char* text;
    std::optional<fs::path> folder;
  };
  for (const Case& test : {
           Case{"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
           Case{"  XDG_PICTURES_DIR=\"/srv/shots\"  \n", fs::path("/srv/shots")},
           Case{"XDG_PICTURES_DIR=\"$HOME/My\\ \\\"Pics\\\"\"\n", home / "My \"Pics\""},
           Case{"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", home / "b"},
           Case{"XDG_PICTURES_DIR=\"$HOME\"\n", home},
           Case{"# XDG_PICTURES_DIR=\"$HOME/no\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
           Case{"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},
           Case{"XDG_PICTURES_DIR=\"$HOMEWORK\"\n", std::nullopt},
           Case{"XDG_PICTURES_DIR=\"$HOME/unterminated\n", std::nullopt},
           Case{"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
       }) {
    EXPECT_EQ(platform::picturesFolderIn(test.text, home), test.folder) << test.text;
  }
}

TEST(PicturesFolder, SafeNamesNeverLeaveTheFolder) {
  for (const auto& [name, safe] : std::vector<std::pair<std::string, std::string>>{
           {"My Game", "My_Game"}, {"..", "_."}, {".hidden", "_hidden"}, {"a/b", "a_b"}, {"", "game"},
           {"\xE3\x81\x82", "___"}, {std::string(100, 'x'), std::string(64, 'x')}}) {
    EXPECT_EQ(platform::safeFileNamePart(name), safe) << name;
  }
}

TEST(ScreenshotKey, F12WritesWhatTheWindowShowsIntoThePicturesFolder) {
  TemporaryHome home;
  GameFolder game;
  game.writeScript("0.txt", gameScript("bg #ff0000,1\nwait 5000\nmov %1,1"));
  const fs::path atEnd = home.root.path() / "end.png";
  RunResult result = runHeadless(game, {.input = "+2000 key F12\n+0 key F12\n",
                                        .screenshot = atEnd,
                                        .environment = home.environment()});
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(result.variables, "%1=1\n");
  const std::vector<fs::path> pictures = filesIn(home.pictures());
  ASSERT_EQ(pictures.size(), 2u) << "a second picture never replaces the first";
  const std::string prefix = game.path().filename().string() + "-";
  for (const fs::path& picture : pictures) {
    const std::string name = picture.filename().string();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_EQ(picture.extension(), ".png");
    // GAME-YYYYMMDD-HHMMSS.png, perhaps with a counter.
    EXPECT_GE(name.size(), prefix.size() + 15 + 4) << name;
    // The same picture as --screenshot: nothing changed on the screen after the key.
    EXPECT_EQ(base::readFileBytes(picture), base::readFileBytes(atEnd)) << name;
  }
  EXPECT_EQ(readPng(pictures[0]).at(600, 400), rgbOf(0xFF0000));
  for (const fs::path& file : filesIn(game.path())) EXPECT_NE(file.extension(), ".png") << file;
}

TEST(ScreenshotKey, AFolderThatCannotBeMadeWarnsAndTheGameGoesOn) {
  TemporaryHome home;
  std::ofstream(home.pictures()) << "a file where the folder would be";
  GameFolder game;
  game.writeScript("0.txt", gameScript("あ@\nmov %1,1"));
  RunResult result = runHeadless(game, {.input = "wait key F12\nwait click 1 1\n", .environment = home.environment()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.variables, "%1=1\n");
  EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + home.pictures().string() + ": "),
            std::string::npos)
      << result.standardError;
}

TEST(ScreenshotKey, GamesThatReadTheFunctionKeysKeepF12) {
  TemporaryHome home;
  home.enter();
  GameFolder game;
  game.writeScript("0.txt", gameScript("getfunction\nbtnwait %1", "game"));
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait key F12\n"), platform::TimeLimit()));
  EXPECT_EQ(run.engine->variables.getNum(1), -32);
  EXPECT_TRUE(run.platform->savedPictures().empty());

  GameFolder plain;
  plain.writeScript("0.txt", gameScript("あ@"));
  InProcessRun taken = runInProcess(plain, std::make_unique<platform::HeadlessPlatform>(
                                               platform::parseInputScript("wait key F12\nwait click 1 1\n"),
                                               platform::TimeLimit()));
  ASSERT_EQ(taken.platform->savedPictures().size(), 1u);
  EXPECT_EQ(taken.platform->savedPictures()[0].parent_path(), home.pictures());
}

// --- the window kept per game -------------------------------------------------------------------

TEST(WindowMemory, WhatIsWrittenReadsBackTheSame) {
  for (const host::WindowMemory& memory :
       {host::WindowMemory{}, host::WindowMemory{platform::WindowPlacement{-20, 35, 1280, 960}, true, true},
        host::WindowMemory{std::nullopt, false, true}}) {
    std::vector<std::string> problems;
    EXPECT_EQ(host::parseWindowMemory(host::formatWindowMemory(memory), problems), memory);
    EXPECT_TRUE(problems.empty());
  }
}

TEST(WindowMemory, ADamagedFileLosesOnlyItsBadLines) {
  struct Case {
    std::string text;
    host::WindowMemory memory;
    std::vector<std::string> problems;
  };
  const platform::WindowPlacement place{1, 2, 3, 4};
  for (const Case& test : {
           Case{"[window]\nx=1\ny=2\nwidth=3\nheight=4\nfullscreen=1\n", {place, true, false}, {}},
           Case{"\r\n; a comment\r\n[window]\r\n x = 1 \r\ny=2\r\nwidth=3\r\nheight=4\r\n", {place, false, false}, {}},
           Case{"[window]\nfullscreen=yes\n[sound]\nmutewheninactive=1\n",
                {std::nullopt, false, true},
                {"line 2: fullscreen takes a whole number from 0 to 1, not 'yes'"}},
           Case{"[window]\nwidth=0\nx=99999999999\nheight=5\n",
                {},
                {"line 2: width takes a whole number from 1 to 1048576, not '0'",
                 "line 3: x takes a whole number from -1048576 to 1048576, not '99999999999'",
                 "the window's place needs x, y, width and height"}},
           Case{"fullscreen=1\n[sound\nmutewheninactive=1\ngarbage\n[other]\nx=1\n",
                {std::nullopt, false, true},
                {"line 1: no setting 'fullscreen' in []", "line 2: a section name without its ']'",
                 "line 4: no '=' in the line", "line 6: no setting 'x' in [other]"}},
           Case{std::string("\xFF\xFE\0\x01[\n=\n", 8), {}, {"line 1: no '=' in the line", "line 2: no setting '' in []"}},
       }) {
    std::vector<std::string> problems;
    EXPECT_EQ(host::parseWindowMemory(test.text, problems), test.memory) << test.text;
    EXPECT_EQ(problems, test.problems) << test.text;
  }
}

TEST(WindowMemory, TheFileLiesInTheConfigurationFolderWhateverTheGameIsCalled) {
  TemporaryHome home;
  home.enter();
  GameFolder parent;
  for (const char* name : {"My Game", "..game", "ゲーム", "a\nb"}) {
    const fs::path folder = parent.path() / name;
    fs::create_directories(folder);
    std::optional<fs::path> file = host::windowMemoryFile(folder);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), home.config() / "torvane") << name;
    EXPECT_EQ(file->extension(), ".ini");
    EXPECT_NE(file->filename().string()[0], '.');
  }
  // Two games in folders of one name keep two files.
  fs::create_directories(parent.path() / "x" / "game");
  fs::create_directories(parent.path() / "y" / "game");
  EXPECT_NE(host::windowMemoryFile(parent.path() / "x" / "game"), host::windowMemoryFile(parent.path() / "y" / "game"));
}

class KeptWindow : public ::testing::Test {
 protected:
  RunResult play(const std::string& input, std::vector<std::string> arguments = {}) {
    // The game's own envdata remembers full screen as well; each run here starts without it.
    fs::remove(game.path() / "envdata");
    return runHeadless(game, {.input = input, .extraArguments = std::move(arguments), .environment = home.environment()});
  }
  fs::path file() const {
    setenv("XDG_CONFIG_HOME", home.config().c_str(), 1);
    return *host::windowMemoryFile(game.path());
  }
  std::string kept() const { return game.readBytes(fs::relative(file(), game.path()).string()); }

  TemporaryHome home;
  GameFolder game;
  void SetUp() override { game.writeScript("0.txt", gameScript("isfull %1\nあ@\nmov %2,1")); }
};

TEST_F(KeptWindow, FullScreenComesBackAtTheNextStartAndTheCommandLineWins) {
  RunResult first = play("wait click 1 1\n", {"--fullscreen"});
  ASSERT_EQ(first.status, 0) << first.standardError;
  EXPECT_EQ(first.variables, "%1=1\n%2=1\n");
  ASSERT_TRUE(fs::exists(file()));
  std::vector<std::string> problems;
  EXPECT_TRUE(host::parseWindowMemory(kept(), problems).fullScreen);

  EXPECT_EQ(play(waitMenu(loop::menu_id::Window) + "wait click 1 1\n").variables, "%1=1\n%2=1\n") << "remembered";
  EXPECT_FALSE(host::parseWindowMemory(kept(), problems).fullScreen) << "left full screen, so remembered so";
  EXPECT_EQ(play("wait click 1 1\n").variables, "%2=1\n");
  EXPECT_EQ(play("wait click 1 1\n", {"--fullscreen"}).variables, "%1=1\n%2=1\n");
  EXPECT_TRUE(problems.empty());
}

TEST_F(KeptWindow, ARunThatChangesNothingLeavesNoFile) {
  EXPECT_EQ(play("wait click 1 1\n").status, 0);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(KeptWindow, ThePlaceOfTheWindowIsKeptThroughHeadlessRuns) {
  fs::create_directories(file().parent_path());
  std::ofstream(file()) << "[window]\nx=40\ny=30\nwidth=1280\nheight=960\nfullscreen=0\n";
  RunResult result = play(waitMenu(loop::menu_id::MuteWhenInactive) + "wait click 1 1\n");
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::vector<std::string> problems;
  EXPECT_EQ(host::parseWindowMemory(kept(), problems),
            (host::WindowMemory{platform::WindowPlacement{40, 30, 1280, 960}, false, true}));
}

TEST_F(KeptWindow, ADamagedFileWarnsAndTheGameStarts) {
  fs::create_directories(file().parent_path());
  std::ofstream(file(), std::ios::binary) << "[window]\nfullscreen=1\nwidth=-3\n\x01\x02garbage\n";
  RunResult result = play("wait click 1 1\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.variables, "%1=1\n%2=1\n") << "the good line still counts";
  EXPECT_NE(result.standardError.find("torvane: warning: " + file().string() + ": line 3: width takes"),
            std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find(": line 4: no '=' in the line, ignored"), std::string::npos);
}

TEST_F(KeptWindow, APipeAtTheFileIsRefusedNeverWaitedOnAndLeftoversOfKilledRunsGo) {
  fs::create_directories(file().parent_path());
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  RunResult result = play(waitMenu(loop::menu_id::MuteWhenInactive) + "wait click 1 1\n");
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + file().string() + ": is not a regular file"),
            std::string::npos)
      << result.standardError;
  EXPECT_TRUE(fs::is_fifo(file()));

  fs::remove(file());
  const fs::path killed = file().string() + ".tmp" + std::to_string(endedProcessId());
  const fs::path running = file().string() + ".tmp" + std::to_string(getpid());
  for (const fs::path& leftover : {killed, running}) std::ofstream(leftover) << "[window]\n";
  ASSERT_EQ(play(waitMenu(loop::menu_id::MuteWhenInactive) + "wait click 1 1\n").status, 0);
  EXPECT_TRUE(fs::is_regular_file(file()));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running)) << "a write under way";
}

// --- muting while another window has the focus --------------------------------------------------

// Milliseconds of silence between the first and the last sound of the captured output.
int longestSilenceMs(const std::vector<int16_t>& out) {
  size_t first = 0, last = out.size();
  while (first < out.size() && out[first] == 0) ++first;
  while (last > first && out[last - 1] == 0) --last;
  size_t longest = 0, run = 0;
  for (size_t i = first; i < last; ++i) {
    run = out[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return static_cast<int>(longest / 2 * 1000 / platform::kAudioRate);
}

TEST(MuteWhenInactive, SilentWhileTheFocusIsAwayWithTheSwitchOn) {
  SoundGame muted;
  muted.capture = true;
  muted.file("tone.wav", wavOfMilliseconds(3000));
  muted.play("wave \"tone.wav\"\nwait 2500", "",
             menuAfter(0, loop::menu_id::MuteWhenInactive) + "+500 focus out\n+1000 focus in\n");
  ASSERT_EQ(muted.error(), "");
  EXPECT_NEAR(longestSilenceMs(muted.captured), 1000, 20);
  EXPECT_TRUE(host::isChecked(muted.engine().host.menu.bar, loop::menu_id::MuteWhenInactive));
  EXPECT_EQ(muted.engine().sound.volumes.effectAttenuation, 0) << "the player's volumes stay";
  EXPECT_FALSE(muted.engine().sound.mixer->muted());

  SoundGame plain;
  plain.capture = true;
  plain.file("tone.wav", wavOfMilliseconds(3000));
  plain.play("wave \"tone.wav\"\nwait 2500", "", "+500 focus out\n+1000 focus in\n");
  EXPECT_EQ(longestSilenceMs(plain.captured), 0);
}

TEST(MuteWhenInactive, SwitchingItOffWhileAwayGivesTheSoundBack) {
  SoundGame game;
  game.capture = true;
  game.file("tone.wav", wavOfMilliseconds(3000));
  game.play("wave \"tone.wav\"\nwait 2500", "",
            menuAfter(0, loop::menu_id::MuteWhenInactive) + "+500 focus out\n" +
                menuAfter(500, loop::menu_id::MuteWhenInactive));
  EXPECT_NEAR(longestSilenceMs(game.captured), 500, 20);
  EXPECT_FALSE(game.engine().host.muteWhenInactive);
}

// --- the pointer in full screen -----------------------------------------------------------------

// Counts the requests to hide the pointer.
class PointerPlatform : public platform::HeadlessPlatform {
 public:
  explicit PointerPlatform(std::vector<platform::InputEvent> input = {})
      : HeadlessPlatform(std::move(input), platform::TimeLimit(std::nullopt)) {}
  void hidePointerUntilMoved() override {
    ++hides;
    HeadlessPlatform::hidePointerUntilMoved();
  }
  int hides = 0;
};

// Driven message by message, as the window procedure sees them.
TEST(PointerInFullScreen, HiddenAfterRestingAndAskedAgainAfterAMove) {
  GameFolder game;
  PointerPlatform headless;
  Engine engine(headless, game.path());
  auto move = [&](int x, int y) {
    platform::Message sent;
    sent.kind = platform::MessageKind::MouseMove;
    sent.x = x;
    sent.y = y;
    host::windowProc(engine, sent);
  };
  auto restFor = [&](uint32_t milliseconds) {
    headless.advanceClock(milliseconds);
    platform::Message tick;
    tick.kind = platform::MessageKind::Timer;
    host::windowProc(engine, tick);
  };
  move(10, 10);
  restFor(host::kPointerRestMs);
  EXPECT_EQ(headless.hides, 0) << "a window keeps its pointer";

  host::enterFullScreen(engine);
  move(10, 300);
  restFor(host::kPointerRestMs - 10);
  EXPECT_EQ(headless.hides, 0);
  move(10, 300);  // posted where it already is: no movement
  restFor(10);
  EXPECT_EQ(headless.hides, 1);
  EXPECT_TRUE(headless.pointerHidden());
  restFor(host::kPointerRestMs);
  EXPECT_EQ(headless.hides, 1) << "asked once until it moves";

  move(11, 300);
  restFor(host::kPointerRestMs - 10);
  EXPECT_EQ(headless.hides, 1) << "a move starts the rest anew";
  restFor(10);
  EXPECT_EQ(headless.hides, 2);
  host::leaveFullScreen(engine);
  EXPECT_FALSE(headless.pointerHidden());
}

TEST(PointerInFullScreen, TheNextMoveOfTheInputShowsIt) {
  PointerPlatform headless(platform::parseInputScript("+0 move 5 5\n"));
  headless.hidePointerUntilMoved();
  platform::MessageQueue queue;
  headless.pollMessages(queue, false);
  EXPECT_FALSE(headless.pointerHidden());
}

// --- skipping over read text --------------------------------------------------------------------

// The scene runs twice; the second time it is read text.
constexpr const char* kTwice =
    "*scene\nあ@\nい\\\nisskip %3\ninc %9\nif %9 < 2 goto *scene\n";

InProcessRun playTwice(const std::string& rest, const std::string& input, const std::string& define = "kidokuskip") {
  GameFolder game;
  game.writeScript("0.txt", gameScript(std::string(kTwice) + rest, define));
  return runInProcess(game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                                         platform::TimeLimit()));
}

TEST(SkipOverRead, TheKeySkipsReadTextAndStopsAtTheChoice) {
  InProcessRun run = playTwice("select \"う\",*a\n*a\nisskip %4\nmov %5,1",
                               "wait click 1 1\nwait click 1 1\nwait key k\nwait click 30 20\n");
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->variables.getNum(3), 1) << "skipping over the read lines";
  EXPECT_EQ(run.engine->variables.getNum(4), 0) << "stopped by the choice";
  EXPECT_EQ(run.engine->variables.getNum(5), 1);
}

TEST(SkipOverRead, ItStopsAtUnreadTextWhereTheSkipModeGoesOn) {
  const std::string rest = "え@\nisskip %4\nmov %5,1";
  // kidokumode 0: the skip mode itself no longer stops at unread text, the read-text skip does.
  InProcessRun quick = playTwice(rest, "wait click 1 1\nwait click 1 1\nwait key k\nwait click 1 1\n",
                                 "kidokuskip\nkidokumode 0");
  ASSERT_FALSE(quick.error);
  EXPECT_EQ(quick.engine->variables.getNum(3), 1);
  EXPECT_EQ(quick.engine->variables.getNum(4), 0) << "waited at the unread line";
  EXPECT_EQ(quick.engine->variables.getNum(5), 1);

  InProcessRun skip = playTwice(rest, "wait click 1 1\nwait click 1 1\nwait key n\n", "kidokuskip\nkidokumode 0");
  EXPECT_EQ(skip.engine->variables.getNum(4), 1) << "the skip mode went over it";
}

TEST(SkipOverRead, BothSkipsStartAtAWaitThatEndsAReadLine) {
  // The wait's script position is the newline after the line, read the first time through.
  for (const char* key : {"n", "k"}) {
    InProcessRun run = playTwice("mov %5,1", std::string("wait click 1 1\nwait click 1 1\nwait key ") + key + "\n");
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.status, base::ExitStatus::Normal) << key;
    EXPECT_EQ(run.engine->variables.getNum(3), 1) << key;
    EXPECT_EQ(run.engine->variables.getNum(5), 1) << key;
  }
}

TEST(SkipOverRead, NothingIsSkippedWithoutReadFlagsOrOnUnreadText) {
  // Without kidokuskip nothing counts as read; on the first pass the text is unread.
  for (const auto& [define, input] : {std::pair<std::string, std::string>{"", "wait click 1 1\nwait click 1 1\nwait key k\n"},
                                      {"kidokuskip", "wait key k\n"}}) {
    InProcessRun run = playTwice("mov %5,1", input, define);
    EXPECT_EQ(run.status, base::ExitStatus::InputExhausted) << define;
    EXPECT_FALSE(run.engine->script.skipMode) << define;
    EXPECT_EQ(run.engine->variables.getNum(5), 0) << define;
  }
}

}  // namespace
}  // namespace torvane::testing
