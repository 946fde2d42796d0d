// How a run ends when the script does not end it: the time limit in real time, stop signals,
// a start that cannot be made, outputs that cannot be written; and the lock that keeps a second
// copy out.

#include "host/process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t entryCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The environment of a run whose lock, temporary and configuration folders are the test's own.
struct PrivateFolders {
  GameFolder runtime, temp, config;
  std::vector<std::string> environment() const {
    return {"XDG_RUNTIME_DIR=" + runtime.path().string(), "TMPDIR=" + temp.path().string(),
            "XDG_CONFIG_HOME=" + config.path().string()};
  }
};

struct LoopCase {
  const char* name;
  const char* body;
};
void PrintTo(const LoopCase& test, std::ostream* out) { *out << test.name; }

class LoopWithoutWaits : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopWithoutWaits, EndsAtTheTimeLimitInRealTime) {
  GameFolder game;
  // A global variable, which a reset keeps.
  game.writeScript("0.txt", gameScript(std::string("mov %300,7\n") + GetParam().body));
  // The start itself spends 505 ms of virtual time; from then on only real time passes.
  RunResult result = runHeadless(game, {.extraArguments = {"--time-limit", "1500"}, .killAfterSeconds = 20});
  EXPECT_EQ(result.status, 3) << result.standardError;
  EXPECT_EQ(result.dump()["%300"], "7");  // the dumps are written as at every end
}

INSTANTIATE_TEST_SUITE_P(Scripts, LoopWithoutWaits,
                         ::testing::Values(LoopCase{"goto_to_its_own_label", "*l\ngoto *l"},
                                           LoopCase{"reset_alone", "reset"},
                                           LoopCase{"for_with_step_zero", "for %1=1 to 2 step 0\nnext"},
                                           LoopCase{"skip_back_one_line", "mov %2,1\nskip -1"},
                                           LoopCase{"add_and_if_goto", "*l\nadd %1,1\nif %1>0 goto *l"}),
                         CaseName());

TEST(TimeLimit, AScriptThatWaitsStillEndsByVirtualTime) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("wait 60000\nmov %0,1\nwait 60000\nmov %1,1"));
  RunResult result = runHeadless(game, {.extraArguments = {"--time-limit", "90000"}});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.variables, "%0=1\n");
}

// Waits until the script has made the file, so that the run is past its start.
void waitForFile(const fs::path& file) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsAsAConfirmedCloseWithoutAsking) {
  GameFolder game, outputs;
  PrivateFolders folders;
  // Never ends by itself: only the signal can end it.
  game.writeScript("0.txt", gameScript("mov %0,1\nfilecreate \"started\"\n*l\nwait 10\ngoto *l"));
  fs::path vars = outputs.path() / "vars";
  BackgroundRun run(TORVANE_BINARY, {"--headless", "--dump-vars", vars.string(), game.path().string()},
                    folders.environment());
  waitForFile(game.path() / "started");
  run.signal(GetParam());
  RunResult result = run.finish(20);
  EXPECT_EQ(result.status, 128 + GetParam()) << result.standardError;
  EXPECT_FALSE(contains(result.standardError, "終了確認"));
  EXPECT_EQ(outputs.readBytes("vars"), "%0=1\n");
  EXPECT_EQ(entryCount(folders.temp.path()), 0u);                 // the temporary folder is gone
  EXPECT_EQ(entryCount(folders.runtime.path() / "torvane"), 0u);  // and so is the lock file
}

// The executor looks at the signals between statements too, not only in waits.
TEST(StopSignal, EndsALoopThatNeverWaits) {
  GameFolder game, outputs;
  PrivateFolders folders;
  game.writeScript("0.txt", gameScript("mov %0,1\nfilecreate \"started\"\n*l\nadd %1,1\nif %1>0 goto *l"));
  fs::path vars = outputs.path() / "vars";
  BackgroundRun run(TORVANE_BINARY, {"--headless", "--dump-vars", vars.string(), game.path().string()},
                    folders.environment());
  waitForFile(game.path() / "started");
  run.signal(SIGTERM);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.standardError;
  EXPECT_EQ(outputs.readBytes("vars").rfind("%0=1\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });

TEST(StopSignalInTheWindow, SigtermEndsTheRunInsteadOfAskingToClose) {
  GameFolder game, outputs;
  PrivateFolders folders;
  game.writeScript("0.txt", gameScript("mov %0,1\nfilecreate \"started\"\n*l\nwait 10\ngoto *l"));
  std::vector<std::string> environment = folders.environment();
  // SDL's offscreen driver: a real window of the SDL backend without a display. Its message
  // boxes fail, which answers the close question with No, so only ending without asking ends it.
  environment.push_back("SDL_VIDEODRIVER=dummy");
  BackgroundRun run(TORVANE_BINARY, {"--dump-vars", (outputs.path() / "vars").string(), game.path().string()},
                    environment);
  waitForFile(game.path() / "started");
  run.signal(SIGTERM);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.standardError;
  EXPECT_EQ(outputs.readBytes("vars"), "%0=1\n");
  EXPECT_EQ(entryCount(folders.temp.path()), 0u);
}

// Waits up to 20 s for the condition.
bool eventually(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string procFile(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the process forked by it and still running the same program (a library's helper,
// not a program it started); 0 while there is none.
pid_t forkedCopyOf(pid_t pid) {
  std::istringstream children(procFile(pid, "task/" + std::to_string(pid) + "/children"));
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  for (pid_t child = 0; children >> child;)
    if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == program) return child;
  return 0;
}

// Ended, whether or not anyone has collected it yet.
bool processEnded(pid_t pid) {
  std::string stat = procFile(pid, "stat");
  size_t afterName = stat.rfind(')');
  return stat.empty() || (afterName != std::string::npos && stat.substr(afterName + 2, 1) == "Z");
}

// The process has taken the signal: it is no longer pending.
bool delivered(pid_t pid, int signal) {
  std::istringstream status(procFile(pid, "status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) == 0;
  return true;
}

// An X server of the test's own; its display number is what it prints once it is ready.
class VirtualDisplay {
 public:
  VirtualDisplay() : server_("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}) {
    EXPECT_TRUE(eventually([&] { return server_.standardOutputSoFar().find('\n') != std::string::npos; }))
        << "the X server never started";
  }
  std::string variable() const {
    std::string number = server_.standardOutputSoFar();
    return "DISPLAY=:" + number.substr(0, number.find('\n'));
  }

 private:
  BackgroundRun server_;
};

// The window system's message box runs in a helper process. A stop signal while it is shown, or
// two, end the run as any stop does, and the helper goes with it: no dialog stays on the screen,
// and nothing holds the lock against the next start.
class StopSignalDuringAMessageBox : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalDuringAMessageBox, LeavesNoHelperNoLockAndNoTemporaryFolder) {
  const int signals = GetParam();
  VirtualDisplay display;
  GameFolder game, outputs;
  PrivateFolders folders;
  game.writeScript("0.txt", gameScript("mov %0,1\nfilecreate \"started\"\nyesnobox %1,\"終了しますか？\",\"終了確認\"\n"
                                       "mov %2,1\nend"));
  std::vector<std::string> environment = folders.environment();
  environment.insert(environment.end(), {display.variable(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  BackgroundRun run(TORVANE_BINARY, {"--dump-vars", (outputs.path() / "vars").string(), game.path().string()},
                    environment);
  waitForFile(game.path() / "started");
  pid_t helper = 0;
  ASSERT_TRUE(eventually([&] { return (helper = forkedCopyOf(run.pid())) != 0; })) << "no message box was shown";
  run.signal(SIGTERM);
  if (signals == 2) {
    ASSERT_TRUE(eventually([&] { return delivered(run.pid(), SIGTERM); }));
    run.signal(SIGTERM);
  }
  RunResult result = run.finish(20);
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.standardError;
  // A second signal may end the run before its dumps.
  if (signals == 1) {
    EXPECT_EQ(outputs.readBytes("vars"), "%0=1\n");
  }
  EXPECT_TRUE(eventually([&] { return processEnded(helper); })) << "the message box outlived the run";
  EXPECT_EQ(entryCount(folders.temp.path()), 0u);
  EXPECT_EQ(entryCount(folders.runtime.path() / "torvane"), 0u);
  game.writeScript("0.txt", gameScript("mov %3,1"));
  RunResult next = runHeadless(game, {.environment = folders.environment()});
  EXPECT_EQ(next.status, 0) << next.standardError;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalDuringAMessageBox, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "one" : "two"; });

// A plug-in that never returns never lets the run look at the first signal; the second ends the
// process at once, still without leaving the lock or the temporary folder behind.
TEST(StopSignal, ASecondOneEndsARunThatNeverLooksAndCleansUp) {
  GameFolder game, outputs;
  PrivateFolders folders;
  fs::copy_file(TORVANE_TEST_EFFECT, game.path() / "testeffect.so");
  game.writeScript("0.txt", gameScript("mov %0,1\nprint 99,400,\"testeffect.dll/forever\""));
  BackgroundRun run(TORVANE_BINARY, {"--headless", "--dump-vars", (outputs.path() / "vars").string(), game.path().string()},
                    folders.environment());
  waitForFile(game.path() / "effect_call.txt");
  ASSERT_EQ(entryCount(folders.temp.path()), 1u);
  run.signal(SIGINT);
  ASSERT_TRUE(eventually([&] { return delivered(run.pid(), SIGINT); }));
  run.signal(SIGINT);
  RunResult result = run.finish(20);
  EXPECT_EQ(result.status, 128 + SIGINT) << result.standardError;
  EXPECT_EQ(entryCount(folders.temp.path()), 0u);
  EXPECT_EQ(entryCount(folders.runtime.path() / "torvane"), 0u);
}

TEST(CouldNotStart, IsStatusFiveWithTheReason) {
  GameFolder game, runtime, config;
  game.writeScript("0.txt", gameScript("mov %0,1\nあ"));
  // A font configuration that knows no fonts at all.
  config.writeBytes("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + (config.path() / "cache").string() +
                                      "</cachedir></fontconfig>\n");
  const std::string missing = (game.path() / "none").string();
  const struct {
    const char* name;
    std::string environment;
    std::string reason;
  } cases[] = {
      {"no temporary folder", "TMPDIR=" + missing, "cannot create a temporary folder under " + missing},
      {"no fonts", "FONTCONFIG_FILE=" + (config.path() / "fonts.conf").string(), "no installed font can show Japanese text"},
  };
  for (const auto& test : cases) {
    RunResult result = runHeadless(game, {.environment = {"XDG_RUNTIME_DIR=" + runtime.path().string(), test.environment}});
    EXPECT_EQ(result.status, 5) << test.name;
    EXPECT_TRUE(contains(result.standardError, "torvane: could not start: " + test.reason))
        << test.name << ": " << result.standardError;
  }
}

TEST(InstanceLock, LivesInAPrivateFolderAndIsRemovedAtTheEnd) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1"));
  PrivateFolders withRuntime;
  ASSERT_EQ(runHeadless(game, {.environment = withRuntime.environment()}).status, 0);
  GameFolder temp;
  ASSERT_EQ(runHeadless(game, {.environment = {"XDG_RUNTIME_DIR=", "TMPDIR=" + temp.path().string()}}).status, 0);
  for (fs::path folder : {withRuntime.runtime.path() / "torvane", temp.path() / ("torvane-" + std::to_string(getuid()))}) {
    struct stat status {};
    ASSERT_EQ(lstat(folder.c_str(), &status), 0) << folder;
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    EXPECT_EQ(entryCount(folder), 0u) << folder;
  }
}

TEST(InstanceLock, AFolderThatIsNotPrivateIsRefused) {
  GameFolder game, elsewhere;
  game.writeScript("0.txt", gameScript("mov %0,1"));
  const std::string lockName = "torvane-" + std::to_string(getuid());
  const struct {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false when the case cannot be made here
    const char* reason;
  } cases[] = {
      {"open to others", [](const fs::path& folder) { return mkdir(folder.c_str(), 0755) == 0 && chmod(folder.c_str(), 0755) == 0; },
       "is open to other users"},
      {"a link", [&](const fs::path& folder) { return symlink(elsewhere.path().c_str(), folder.c_str()) == 0; },
       "is a symbolic link"},
      {"another user's", [](const fs::path& folder) {  // giving a folder away takes root
         return mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), getuid() + 1, static_cast<gid_t>(-1)) == 0;
       }, "belongs to another user"},
  };
  for (const auto& test : cases) {
    GameFolder temp;
    if (!test.make(temp.path() / lockName)) continue;
    RunResult result = runHeadless(game, {.environment = {"XDG_RUNTIME_DIR=", "TMPDIR=" + temp.path().string()}});
    EXPECT_EQ(result.status, 5) << test.name;
    EXPECT_TRUE(contains(result.standardError, "could not start: cannot lock the game: " +
                                                   (temp.path() / lockName).string() + " " + test.reason))
        << test.name << ": " << result.standardError;
    EXPECT_EQ(result.variables, "") << test.name;
  }
}

// The lock file's name, learnt from the file a held lock leaves in the folder.
std::string lockFileName(const GameFolder& game, const fs::path& lockFolder) {
  auto held = host::InstanceLock::acquire(game.path());
  std::string name = fs::directory_iterator(lockFolder)->path().filename().string();
  held->release();
  return name;
}

class InstanceLockInProcess : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  fs::path folder() const { return runtime.path() / "torvane"; }
  GameFolder game, runtime;
};

TEST_F(InstanceLockInProcess, ALinkOrAnotherUsersFileInPlaceOfTheLockFileIsRefused) {
  game.writeScript("0.txt", gameScript("mov %0,1"));
  const std::string name = lockFileName(game, folder());
  const fs::path lockFile = folder() / name;
  const struct {
    const char* name;
    std::function<bool()> make;  // false when the case cannot be made here
    const char* reason;
  } cases[] = {
      {"a link", [&] { return symlink((game.path() / "victim").c_str(), lockFile.c_str()) == 0; }, "is a symbolic link"},
      {"another user's file", [&] {  // giving a file away takes root
         std::ofstream(lockFile) << "";
         return chown(lockFile.c_str(), getuid() + 1, static_cast<gid_t>(-1)) == 0;
       }, "is not a file of this user"},
  };
  for (const auto& test : cases) {
    const bool made = test.make();
    if (made) {
      RunResult result = runHeadless(game, {.environment = {"XDG_RUNTIME_DIR=" + runtime.path().string()}});
      EXPECT_EQ(result.status, 5) << test.name;
      EXPECT_TRUE(contains(result.standardError, lockFile.string() + " " + test.reason)) << result.standardError;
    }
    fs::remove(lockFile);
  }
  EXPECT_FALSE(fs::exists(game.path() / "victim"));  // never made through the link
}

TEST_F(InstanceLockInProcess, ReleaseRemovesOnlyTheFileItLocked) {
  const std::string name = lockFileName(game, folder());
  auto held = host::InstanceLock::acquire(game.path());
  ASSERT_TRUE(held);
  // Someone put another file in its place meanwhile: that one stays.
  std::ofstream(folder() / "other") << "x";
  fs::rename(folder() / "other", folder() / name);
  held->release();
  EXPECT_TRUE(fs::exists(folder() / name));
  fs::remove(folder() / name);
  // With the name its own, the lock is taken again and removed again.
  auto again = host::InstanceLock::acquire(game.path());
  ASSERT_TRUE(again);
  EXPECT_FALSE(host::InstanceLock::acquire(game.path()));
  again->release();
  EXPECT_EQ(entryCount(folder()), 0u);
}

TEST(Outputs, ThatCannotBeWrittenEndTheRunWithAFailure) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1\nあ"));
  for (const char* option : {"--dump-vars", "--dump-text"}) {
    RunResult result = runTorvane({"--headless", option, "/dev/full", game.path().string()});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_TRUE(contains(result.standardError, "cannot write /dev/full: No space left on device")) << result.standardError;
  }
}

TEST(Outputs, AnEmptyOrSharedPathIsBadUsage) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1"));
  const std::string dump = (game.path() / "dump").string();
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--dump-vars", ""}, "--dump-vars needs a file name"},
      {{"--screenshot", ""}, "--screenshot needs a file name"},
      {{"--dump-vars", dump, "--dump-text", (game.path() / "." / "dump").string()},
       "--dump-vars and --dump-text name the same file"},
  };
  for (const auto& test : cases) {
    std::vector<std::string> arguments = {"--headless"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    arguments.push_back(game.path().string());
    RunResult result = runTorvane(arguments);
    EXPECT_EQ(result.status, 2) << test.message;
    EXPECT_TRUE(contains(result.standardError, test.message)) << result.standardError;
    EXPECT_FALSE(contains(result.standardError, "filesystem error")) << result.standardError;
  }
}

TEST(InputFile, AFolderIsBadUsageWithTheReason) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("mov %0,1"));
  RunResult result = runTorvane({"--headless", "--input", game.path().string(), game.path().string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(contains(result.standardError, "cannot read " + game.path().string() + ": is a folder"))
      << result.standardError;
}

}  // namespace
}  // namespace torvane::testing
