#pragma once
// Small game folders for tests, and runs of the interpreter over them.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torvane::testing {

// A temporary folder that is removed with the object.
class GameFolder {
 public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes UTF-8 test text converted to Shift-JIS, as games store their scripts.
  void writeScript(const std::string& name, const std::string& utf8Text);
  // Writes bytes as they are.
  void writeBytes(const std::string& name, const std::string& bytes);
  std::string readBytes(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string standardOutput;
  std::string standardError;
  std::string variables;  // the --dump-vars file
  std::string text;       // the --dump-text file
  std::map<std::string, std::string> dump() const;  // variables as name -> value
};

struct RunOptions {
  std::string input;                        // the --input file's text
  std::vector<std::string> extraArguments;  // before the game folder
  std::optional<std::filesystem::path> screenshot;
  int killAfterSeconds = 30;
  // NAME=VALUE entries that replace or extend the environment of the run.
  std::vector<std::string> environment;
};

// Runs `torvane --headless` over the folder with --dump-vars and --dump-text, with a
// configuration folder of its own (XDG_CONFIG_HOME) unless the options name one.
RunResult runHeadless(const GameFolder& game, const RunOptions& options = {});
// Runs the binary with exactly these arguments.
RunResult runTorvane(const std::vector<std::string>& arguments, int killAfterSeconds = 30,
                     const std::vector<std::string>& environment = {});
// Runs any program (standard output and error captured, no dumps); `environment` holds
// NAME=VALUE entries put into the test's own environment.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments, int killAfterSeconds = 30,
                     const std::vector<std::string>& environment = {});

// A program running in the background, for tests that act on it while it runs; killed if the
// test leaves it running.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {});
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  void signal(int number) const;
  int pid() const { return child_; }
  // What the program wrote to its standard output so far.
  std::string standardOutputSoFar() const;
  // Waits for the end (killing the program after `killAfterSeconds`) and gives its outputs.
  RunResult finish(int killAfterSeconds = 30);

 private:
  std::filesystem::path outputs_;
  int child_ = -1;
};

// The id of a process that has ended and been reaped, so no process holds it (until the system
// hands it out again, which takes a full turn of the id range).
int endedProcessId();

// The script of a game with an empty *define block: `body` runs from *start.
std::string gameScript(const std::string& body, const std::string& define = "");

}  // namespace torvane::testing
