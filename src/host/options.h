#pragma once
// The command line: torvane [--headless] [--input FILE] [--dump-vars FILE] [--dump-text FILE]
//   [--screenshot FILE.png] [--time-limit MS] [--fullscreen] [--window-scale N] [--resume] [--version]
//   [--help] [GAME_DIR]; or torvane --check GAME_DIR

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::host {

struct Options {
  bool headless = false;
  bool fullScreen = false;
  bool showVersion = false;
  bool showHelp = false;
  bool checkOnly = false;  // report the script's problems without running it
  bool resume = false;     // start from the resume save the last session left
  std::optional<std::filesystem::path> inputFile;
  std::optional<std::filesystem::path> dumpVarsFile;
  std::optional<std::filesystem::path> dumpTextFile;
  std::optional<std::filesystem::path> screenshotFile;
  std::optional<uint32_t> timeLimit;
  // The window opens this many times the game size; without the option, at the size it had
  // when the game was last played (else 1).
  std::optional<int> windowScale;
  std::filesystem::path gameFolder = ".";
};

inline constexpr int kMaxWindowScale = 16;

struct OptionsError {
  std::string message;
};

// Throws OptionsError for bad usage.
Options parseOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace torvane::host
