/*
 * Resolves the file names a script uses to paths on a disk whose own names may differ in letter
 * case and encoding. A name is split into parts, a relative one that climbs out is turned away,
 * and the rest is walked one folder at a time, each step going from the path so far to the child
 * that matches. Folder listings are kept between lookups and read again when a folder's
 * modification time changes. The public lookups hold the mutex for the whole walk; the helpers
 * beneath them use the shared listings without locking, so they must be called with it held.
 */
#include "base/game_files.h"

#include "base/cp932.h"

#include <system_error>

namespace torvane::base {
namespace fs = std::filesystem;
namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

bool isAbsoluteScriptName(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

// Whether a relative name climbs above the folder it starts from with "..".
bool climbsOutOfRoot(const std::vector<std::string>& parts) {
  // The depth below the start after each part: "a/../b" gives 1, 0, 1 and stays inside, while
  // "a/../../a" reaches -1 at its second ".." and is refused even though it goes down again.
  int depth = 0;
  for (const std::string& part : parts) {
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (part != ".") {
      ++depth;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> splitScriptPath(std::string_view scriptName) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < scriptName.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(scriptName[i]);
    // The second byte of a Shift-JIS pair may be 0x5C without being a separator.
    if (byte >= 0x80 && characterLength(scriptName, i) > 1) {
      const size_t length = characterLength(scriptName, i);
      current.append(scriptName.substr(i, length));
      // The loop's own ++i steps over the last byte of the character.
      i += length - 1;
      continue;
    }
    if (byte == '\\' || byte == '/') {
      if (!current.empty()) parts.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before the next part is
      // gathered.
      current.clear();
    } else {
      current += static_cast<char>(byte);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

bool leavesFolder(std::string_view scriptName) {
  return isAbsoluteScriptName(scriptName) || climbsOutOfRoot(splitScriptPath(scriptName));
}

GameFiles::GameFiles(fs::path root) : root_(std::move(root)) {}

const std::vector<std::string>& GameFiles::listing(const fs::path& folder) const {
  std::error_code error;
  auto modified = fs::last_write_time(folder, error);
  auto cached = listings_.find(folder.native());
  // A folder whose time cannot be read is listed anew, whatever the cache holds.
  if (cached != listings_.end() && !error && cached->second.modified == modified) return cached->second.names;
  Listing fresh{modified, {}};
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    fresh.names.push_back(it->path().filename().string());
  Listing& slot = listings_[folder.native()];
  slot = std::move(fresh);
  return slot.names;
}

std::optional<fs::path> GameFiles::findChild(const fs::path& folder, std::string_view scriptPart) const {
  if (scriptPart == ".") return folder;
  if (scriptPart == "..") return folder / "..";
  std::error_code error;
  // An exact spelling costs no listing.
  if (fs::exists(folder / std::string(scriptPart), error)) return folder / std::string(scriptPart);
  std::string unicodePart = scriptToUtf8(scriptPart);
  if (fs::exists(folder / unicodePart, error)) return folder / unicodePart;
  // Both spellings are compared, but only A to Z fold, so other letters must match byte for byte.
  for (const std::string& name : listing(folder))
    if (equalsIgnoringAsciiCase(name, unicodePart) || equalsIgnoringAsciiCase(name, scriptPart))
      return folder / name;
  return std::nullopt;
}

std::optional<fs::path> GameFiles::find(std::string_view scriptName) const {
  std::vector<std::string> parts = splitScriptPath(scriptName);
  bool absolute = isAbsoluteScriptName(scriptName);
  // A bare "/" has no parts and finds nothing, like an empty name.
  if (parts.empty() || (!absolute && climbsOutOfRoot(parts))) return std::nullopt;
  std::lock_guard lock(mutex_);
  fs::path current = absolute ? fs::path("/") : root_;
  for (const std::string& part : parts) {
    auto next = findChild(current, part);
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

fs::path GameFiles::pathForWriting(std::string_view scriptName) const {
  std::vector<std::string> parts = splitScriptPath(scriptName);
  bool absolute = isAbsoluteScriptName(scriptName);
  if (parts.empty() || (!absolute && climbsOutOfRoot(parts))) return {};
  std::lock_guard lock(mutex_);
  fs::path current = absolute ? fs::path("/") : root_;
  for (const std::string& part : parts) {
    auto next = findChild(current, part);
    // A missing part does not stop the walk: the parts after it are added to the path too. Nothing
    // is created on disk here.
    current = next ? *next : current / scriptToUtf8(part);
  }
  return current;
}

}  // namespace torvane::base
