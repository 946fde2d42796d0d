/*
 * Turns the command-line words into an Options value and holds the usage text. parseOptions goes
 * through the words once from left to right; an option with a value also consumes the next word,
 * and a word that is no option becomes the game folder. The first wrong word throws OptionsError,
 * so the caller never receives half-filled options, even when --help came earlier.
 */
#include "host/options.h"

#include <charconv>

namespace torvane::host {

const char* const kUsage =
    "usage: torvane [--headless] [--input FILE] [--dump-vars FILE] [--dump-text FILE]\n"
    "               [--screenshot FILE.png] [--time-limit MS] [--fullscreen] [--window-scale N]\n"
    "               [--resume] [--version] [--help] [GAME_DIR]\n"
    "       torvane --check GAME_DIR\n";

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  // Needed because gameFolder starts as ".", which cannot be told from a folder given as ".".
  bool haveGameFolder = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves i on, so the loop does not read the value as an option. The next word is taken
    // whatever it looks like: "--input --resume" names a file "--resume".
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw OptionsError{argument + " needs a value"};
      return arguments[++i];
    };
    auto fileName = [&]() -> std::filesystem::path {
      const std::string& name = value();
      if (name.empty()) throw OptionsError{argument + " needs a file name, not an empty one"};
      return name;
    };
    if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--fullscreen") {
      options.fullScreen = true;
    } else if (argument == "--resume") {
      options.resume = true;
    } else if (argument == "--check") {
      options.checkOnly = true;
    } else if (argument == "--version") {
      options.showVersion = true;
    } else if (argument == "--help" || argument == "-h") {
      options.showHelp = true;
    } else if (argument == "--input") {
      options.inputFile = fileName();
    } else if (argument == "--dump-vars") {
      options.dumpVarsFile = fileName();
    } else if (argument == "--dump-text") {
      options.dumpTextFile = fileName();
    } else if (argument == "--screenshot") {
      options.screenshotFile = fileName();
    } else if (argument == "--time-limit") {
      const std::string& text = value();
      uint32_t limit = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
      // Parsing stops at the first character that is no digit, so "500ms" yields 500 without an
      // error; comparing end with the end of the text rejects it. Empty text, a minus sign and a
      // number beyond 32 bits set the error.
      if (error != std::errc() || end != text.data() + text.size())
        throw OptionsError{"--time-limit takes milliseconds, not '" + text + "'"};
      options.timeLimit = limit;
    } else if (argument == "--window-scale") {
      const std::string& text = value();
      int scale = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
      // The type is signed, so "-2" parses and it is the range test that refuses it, as it does 0
      // and 17.
      if (error != std::errc() || end != text.data() + text.size() || scale < 1 || scale > kMaxWindowScale)
        throw OptionsError{"--window-scale takes a whole number from 1 to " + std::to_string(kMaxWindowScale) +
                           ", not '" + text + "'"};
      options.windowScale = scale;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" does not come here, because of the length test, and counts as a folder name.
      throw OptionsError{"unknown option " + argument};
    } else if (haveGameFolder) {
      throw OptionsError{"only one game folder, not also " + argument};
    } else {
      options.gameFolder = argument;
      haveGameFolder = true;
    }
  }
  return options;
}

}  // namespace torvane::host
