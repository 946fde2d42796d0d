/*
 * Builds throwaway game folders and runs programs over them as child processes. runHeadless turns
 * its options into arguments and passes them through runTorvane and runProgram to a BackgroundRun,
 * whose constructor starts the child and whose finish waits for it. The outputs travel as files in
 * temporary folders, so they are read into the RunResult before those folders are removed.
 */
#include "support/game_folder.h"

#include "base/cp932.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace torvane::testing {
namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a run that ended before
// writing a dump leaves that field empty.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path makeTempFolder(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp writes the folder's name over the six X's in place, so it needs a writable buffer with
  // its own terminating zero.
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  return buffer.data();
}

}  // namespace

GameFolder::GameFolder() : path_(makeTempFolder("torvane-test-game-")) {}

GameFolder::~GameFolder() {
  std::error_code error;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, error);
}

void GameFolder::writeScript(const std::string& name, const std::string& utf8Text) {
  writeBytes(name, base::utf8ToSjis(utf8Text));
}

void GameFolder::writeBytes(const std::string& name, const std::string& bytes) {
  fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::string GameFolder::readBytes(const std::string& name) const { return readFile(path_ / name); }

std::map<std::string, std::string> RunResult::dump() const {
  std::map<std::string, std::string> values;
  std::istringstream lines(variables);
  std::string line;
  while (std::getline(lines, line)) {
    size_t equals = line.find('=');
    // Only the first = splits, so a=b=c gives a the value b=c. A line without one is skipped, and
    // a repeated name keeps its last value.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The test's own environment with the given NAME=VALUE entries put in.
static std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) merged.emplace_back(*entry);
  for (const std::string& change : changes) {
    // The name keeps its =, so changing HOME leaves HOMEPAGE alone. Earlier changes are erased
    // too, so of two for one name the last counts.
    std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(merged, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
    merged.push_back(change);
  }
  return merged;
}

RunResult runTorvane(const std::vector<std::string>& arguments, int killAfterSeconds,
                     const std::vector<std::string>& environment) {
  return runProgram(TORVANE_BINARY, arguments, killAfterSeconds, environment);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments, int killAfterSeconds,
                     const std::vector<std::string>& environment) {
  return BackgroundRun(program, arguments, environment).finish(killAfterSeconds);
}

BackgroundRun::BackgroundRun(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment)
    : outputs_(makeTempFolder("torvane-test-run-")) {
  fs::path out = outputs_ / "stdout", err = outputs_ / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is at its end from the start. The outputs go to files, not pipes, so a program
  // that writes much cannot block on a full pipe, and its output can be read while it runs.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of argv, which must not change or go away before
  // posix_spawn returns; the same holds for the environment below.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  std::vector<std::string> variables = mergedEnvironment(environment);
  std::vector<char*> environmentPointers;
  for (std::string& variable : variables) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);
  int spawned = posix_spawn(&child_, program.c_str(), &actions, nullptr, pointers.data(), environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
}

BackgroundRun::~BackgroundRun() {
  // finish sets child_ to -1, which kill would take as every process it may signal. Waiting after
  // the kill reaps the child, so it writes nothing more once its folder is being removed.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  std::error_code error;
  fs::remove_all(outputs_, error);
}

void BackgroundRun::signal(int number) const { kill(child_, number); }

std::string BackgroundRun::standardOutputSoFar() const { return readFile(outputs_ / "stdout"); }

RunResult BackgroundRun::finish(int killAfterSeconds) {
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      result.standardError = "killed after " + std::to_string(killAfterSeconds) + " s\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child_ = -1;
  // A program that exits with 3 gives 3; one ended by a signal, the kill above included, gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = readFile(outputs_ / "stdout");
  result.standardError += readFile(outputs_ / "stderr");
  return result;
}

RunResult runHeadless(const GameFolder& game, const RunOptions& options) {
  fs::path outputs = makeTempFolder("torvane-test-dumps-");
  std::vector<std::string> arguments = {"--headless", "--dump-vars", (outputs / "vars").string(), "--dump-text",
                                        (outputs / "text").string()};
  if (!options.input.empty()) {
    // The temporary stream closes at the end of this statement, so the input is written out before
    // the program starts.
    std::ofstream(outputs / "input") << options.input;
    arguments.insert(arguments.end(), {"--input", (outputs / "input").string()});
  }
  if (options.screenshot) arguments.insert(arguments.end(), {"--screenshot", options.screenshot->string()});
  arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
  arguments.push_back(game.path().string());
  // The window file of each run stays with the run, not in the user's configuration folder.
  std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (outputs / "config").string()};
  // The caller's entries come last, so an XDG_CONFIG_HOME among them replaces this one in
  // mergedEnvironment.
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  RunResult result = runTorvane(arguments, options.killAfterSeconds, environment);
  result.variables = readFile(outputs / "vars");
  result.text = readFile(outputs / "text");
  std::error_code error;
  fs::remove_all(outputs, error);
  return result;
}

int endedProcessId() {
  pid_t child = fork();
  // _exit leaves out the exit handlers and the flushing of stdio buffers that the child copied
  // from the test.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string gameScript(const std::string& body, const std::string& define) {
  // A line break is added only where one is lacking: the body "wait 10" gives the lines *define,
  // game, *start, wait 10 and end, with or without its own line break.
  return "*define\n" + define + (define.empty() || define.back() == '\n' ? "" : "\n") + "game\n*start\n" + body +
         (body.empty() || body.back() == '\n' ? "" : "\n") + "end\n";
}

}  // namespace torvane::testing
