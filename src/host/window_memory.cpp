/*
 * Converts the window's place and two switches to a small INI text and back, and names, reads and
 * writes the file that holds it for one game. Reading checks existence and size, loads the bytes
 * and passes them to the parser, which collects its complaints in a list; the reader turns them
 * into warnings. The parser takes its accepted names and ranges from one table, while the
 * formatter spells the same names out itself, so the two must change together. Failed reads give
 * the defaults, and a failed write ends in a warning.
 */
#include "host/window_memory.h"

#include "base/file_bytes.h"
#include "base/warnings.h"
#include "platform/user_config.h"
#include "save/save_files.h"

#include <charconv>

namespace torvane::host {
namespace fs = std::filesystem;

namespace {

// Larger than any file this program writes by far; anything bigger is not one of them.
constexpr std::uintmax_t kLargestFile = 64 * 1024;
// Coordinates of a desktop; values past these are damage, not a place.
constexpr int kLargestCoordinate = 1 << 20;

// The result is a view into `text`, so it lives no longer than the text it came from.
std::string_view trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// The whole text must be the number: for "12px" the conversion stops at the p, short of the end,
// and the value is refused. A number too large for int is refused through `error`.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

struct Key {
  std::string_view section;
  std::string_view name;
  int lowest;
  int highest;
};

// A new key also needs its own branch in parseWindowMemory, where the final else takes whatever
// name is left as the mute switch.
constexpr Key kKeys[] = {
    {"window", "x", -kLargestCoordinate, kLargestCoordinate},
    {"window", "y", -kLargestCoordinate, kLargestCoordinate},
    {"window", "width", 1, kLargestCoordinate},
    {"window", "height", 1, kLargestCoordinate},
    {"window", "fullscreen", 0, 1},
    {"sound", "mutewheninactive", 0, 1},
};

}  // namespace

std::optional<fs::path> windowMemoryFile(const fs::path& gameFolder) {
  std::optional<fs::path> folder = platform::userConfigFolder();
  if (!folder) return std::nullopt;
  std::error_code error;
  // Resolves links and dots first, so that one folder reached by different spellings gives the
  // same name and hash.
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = gameFolder;
  return *folder / (platform::safeFileNamePart(canonical.filename().string()) + "-" +
                    save::gameFolderHash(canonical) + ".ini");
}

WindowMemory parseWindowMemory(std::string_view text, std::vector<std::string>& problems) {
  WindowMemory memory;
  std::optional<int> x, y, width, height;
  std::string section;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    std::string_view line = trimmed(text.substr(0, newline));
    // A last line without a newline is still read; the empty view then ends the loop.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    ++lineNumber;
    auto problem = [&](const std::string& why) { problems.push_back("line " + std::to_string(lineNumber) + ": " + why); };
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') problem("a section name without its ']'");
      // "[window]" has 8 characters and keeps 6 from the second on; "[window" has 7 and also keeps
      // 6. A missing bracket is thus reported, yet the section still takes effect.
      section = std::string(trimmed(line.substr(1, line.size() - (line.back() == ']' ? 2 : 1))));
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem("no '=' in the line");
      continue;
    }
    std::string_view name = trimmed(line.substr(0, equals));
    std::string_view valueText = trimmed(line.substr(equals + 1));
    const Key* key = nullptr;
    // The match is exact, including case. Before the first section header `section` is empty and
    // matches no key.
    for (const Key& candidate : kKeys)
      if (candidate.section == section && candidate.name == name) key = &candidate;
    if (!key) {
      problem("no setting '" + std::string(name) + "' in [" + section + "]");
      continue;
    }
    std::optional<int> value = wholeNumber(valueText, key->lowest, key->highest);
    if (!value) {
      problem(std::string(name) + " takes a whole number from " + std::to_string(key->lowest) + " to " +
              std::to_string(key->highest) + ", not '" + std::string(valueText) + "'");
      continue;
    }
    // The name alone decides here, as no two sections share one. A repeated key overwrites the
    // earlier value.
    if (name == "x") x = value;
    else if (name == "y") y = value;
    else if (name == "width") width = value;
    else if (name == "height") height = value;
    else if (name == "fullscreen") memory.fullScreen = *value == 1;
    else memory.muteWhenInactive = *value == 1;
  }
  // One missing or refused value drops all four; having none of them is no problem.
  if (x && y && width && height) memory.placement = platform::WindowPlacement{*x, *y, *width, *height};
  else if (x || y || width || height) problems.push_back("the window's place needs x, y, width and height");
  return memory;
}

std::string formatWindowMemory(const WindowMemory& memory) {
  std::string text = "[window]\n";
  // Without a placement its lines are left out, which the parser reads back as none without
  // complaint.
  if (const auto& placement = memory.placement)
    text += "x=" + std::to_string(placement->x) + "\ny=" + std::to_string(placement->y) +
            "\nwidth=" + std::to_string(placement->width) + "\nheight=" + std::to_string(placement->height) + "\n";
  text += "fullscreen=" + std::to_string(memory.fullScreen ? 1 : 0) + "\n";
  text += "[sound]\nmutewheninactive=" + std::to_string(memory.muteWhenInactive ? 1 : 0) + "\n";
  return text;
}

WindowMemory readWindowMemory(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) return {};
  auto warn = [&](const std::string& why) { base::warn(file.string() + ": " + why + ", ignored"); };
  // When the size cannot be read, file_size returns the largest possible value, so that case also
  // ends here with the defaults.
  if (fs::is_regular_file(file, error) && fs::file_size(file, error) > kLargestFile) {
    warn("larger than a window file can be");
    return {};
  }
  std::string failure;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(file, &failure);
  if (!bytes) {
    base::warn(failure);
    return {};
  }
  std::vector<std::string> problems;
  WindowMemory memory = parseWindowMemory(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                          problems);
  for (const std::string& problem : problems) warn(problem);
  return memory;
}

void writeWindowMemory(const fs::path& file, const WindowMemory& memory) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const std::string name = file.filename().string();
  // Only leftovers of this very file are claimed, since the files of other games lie in the same
  // folder.
  base::removeStaleTemporaries(file.parent_path(), [&](std::string_view owned) { return owned == name; });
  std::string problem = base::writeFileBytes(file, formatWindowMemory(memory), base::NonRegular::Refuse);
  if (!problem.empty()) base::warn(problem);
}

}  // namespace torvane::host
