/*
 * Finds the user's folders from the environment, looks up registry values in an INI file and saves
 * screenshots under names not yet taken. The folder lookups read HOME and XDG_CONFIG_HOME anew on
 * every call and yield nothing when no absolute path can be built. Saving a picture joins the
 * parts: the pictures folder, a cleaned base name, a local time stamp and a counter for names
 * already in use.
 */
#include "platform/user_config.h"

#include "base/file_bytes.h"
#include "base/ini_file.h"

#include <cstdlib>
#include <ctime>

namespace torvane::platform {

namespace {

std::optional<std::filesystem::path> homeFolder() {
  const char* home = std::getenv("HOME");
  // A relative or empty HOME counts as unset, so no path built from it can depend on the current
  // directory.
  if (home && *home == '/') return std::filesystem::path(home);
  return std::nullopt;
}

// $XDG_CONFIG_HOME, else ~/.config.
std::optional<std::filesystem::path> configHome() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && *configHome == '/') return std::filesystem::path(configHome);
  if (std::optional<std::filesystem::path> home = homeFolder()) return *home / ".config";
  return std::nullopt;
}

// The text between the double quotes, with the backslash escapes of the file undone.
std::optional<std::string> quotedValue(std::string_view text) {
  if (text.size() < 2 || text.front() != '"') return std::nullopt;
  std::string value;
  for (size_t at = 1; at < text.size(); ++at) {
    if (text[at] == '"') return value;
    // The character after a backslash is taken literally, whatever it is: \" gives a quote that
    // does not end the value, and \n gives a plain n.
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    value += text[at];
  }
  return std::nullopt;
}

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

}  // namespace

std::optional<std::filesystem::path> userConfigFolder() {
  std::optional<std::filesystem::path> folder = configHome();
  if (folder) *folder /= "torvane";
  return folder;
}

std::optional<std::filesystem::path> picturesFolderIn(std::string_view text, const std::filesystem::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // The last line may lack a newline. The text must then be emptied explicitly, because npos + 1
    // wraps to 0 and the same line would be read forever.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    size_t start = line.find_first_not_of(" \t");
    // The key must come first after any blanks, so a line commented out with # does not match.
    if (start == std::string_view::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::optional<std::string> value = quotedValue(line.substr(start + kKey.size()));
    if (!value) continue;
    // The last assignment wins, as when the shell reads the file.
    if (*value == "$HOME" || *value == "$HOME/")
      found = home;
    else if (value->rfind("$HOME/", 0) == 0)
      found = home / std::filesystem::path(value->substr(6)).relative_path();
    else if (!value->empty() && value->front() == '/')
      found = std::filesystem::path(*value);
  }
  // Resolves "." and ".." in the text alone, without touching the disk: /home/a/x/../b becomes
  // /home/a/b.
  if (found) *found = found->lexically_normal();
  return found;
}

std::optional<std::filesystem::path> userPicturesFolder() {
  std::optional<std::filesystem::path> home = homeFolder();
  if (!home) return std::nullopt;
  // The dereference relies on the check above: with a usable HOME, configHome() has at least
  // ~/.config to give.
  const std::filesystem::path userDirs = *configHome() / "user-dirs.dirs";
  std::error_code error;
  // On an error file_size returns the largest value of its type, so a failed query also fails the
  // size test and falls through to ~/Pictures.
  if (std::filesystem::is_regular_file(userDirs, error) && std::filesystem::file_size(userDirs, error) < 65536)
    if (std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(userDirs))
      if (auto folder = picturesFolderIn(std::string(bytes->begin(), bytes->end()), *home)) return folder;
  return *home / "Pictures";
}

std::string safeFileNamePart(std::string_view name) {
  std::string safe;
  // The cut and the replacement work on bytes, so a three-byte UTF-8 character becomes "___"; a
  // leading dot is replaced too, making ".git" "_git".
  for (char c : name.substr(0, 64)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && !safe.empty());
    safe += plain ? c : '_';
  }
  return safe.empty() ? "game" : safe;
}

std::optional<std::filesystem::path> writeNewPicture(const std::vector<uint8_t>& png, std::string_view baseName,
                                                     std::string& failure) {
  std::optional<std::filesystem::path> folder = userPicturesFolder();
  if (!folder) {
    failure = "cannot write a screenshot: no home folder (HOME is not set)";
    return std::nullopt;
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) {
    failure = "cannot write " + folder->string() + ": " + error.message();
    return std::nullopt;
  }
  const std::string stem = safeFileNamePart(baseName) + "-" + timeStamp();
  for (int counter = 1; counter <= 1000; ++counter) {
    std::filesystem::path path = *folder / (stem + (counter == 1 ? "" : "-" + std::to_string(counter)) + ".png");
    // The status is that of the link itself, so a dangling symbolic link also counts as a taken
    // name instead of being written through.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
    failure = base::writeFileBytes(path, png);
    // An empty string from the write means success. A failed write ends the search, with its
    // reason left in `failure`, rather than trying the next counter.
    if (!failure.empty()) return std::nullopt;
    return path;
  }
  failure = "cannot write a screenshot in " + folder->string() + ": every name of this second is taken";
  return std::nullopt;
}

std::optional<std::string> readRegistryValue(std::string_view keyPathUtf8, std::string_view valueNameUtf8) {
  std::optional<std::filesystem::path> folder = userConfigFolder();
  if (!folder) return std::nullopt;
  return base::readIniValue(*folder / "registry.ini", keyPathUtf8, valueNameUtf8, base::TextEncoding::Utf8);
}

}  // namespace torvane::platform
