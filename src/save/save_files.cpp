/*
 * Finds, reads, replaces and removes the files a player keeps, which can lie in the game folder or
 * in a per-game folder under the user's data home. A name first gets the save folder put before
 * it, then goes to the engine's file lookup or is mapped into the data folder. Reads try the data
 * folder first, so a write that lands in the game folder deletes the copy there afterwards.
 * Nothing is remembered between calls: each one looks at the engine's folders and the disk afresh.
 */
#include "save/save_files.h"

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/warnings.h"
#include "engine/engine.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace torvane::save {
namespace fs = std::filesystem;

namespace {

// The hash becomes part of a folder name: another constant, or multiplying before the XOR, would
// lead to a different folder and leave the files in the old one unfound. Overflow wraps modulo
// 2^32.
uint32_t fnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char byte : text) hash = (hash ^ byte) * 16777619u;
  return hash;
}

fs::path dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over like an unset one, as it would make the folder depend on the
  // working directory.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home && home[0] ? home : "/tmp") / ".local" / "share";
}

std::string scriptName(const Engine& engine, std::string_view name, Place place) {
  const std::string& folder = engine.saves.saveFolder;
  if (place == Place::GameFolder || folder.empty()) return std::string(name);
  return folder + "\\" + std::string(name);
}

bool saveFolderOutside(const Engine& engine, Place place) {
  return place == Place::SaveFolder && base::leavesFolder(engine.saves.saveFolder);
}

// The name as a message shows it: UTF-8, '/' between folder and file.
std::string shownName(const std::string& scriptName) {
  // Converting comes before replacing: in Shift-JIS the second byte of a character can have the
  // value of a backslash, and a replacement done first would break that character.
  std::string shown = base::scriptToUtf8(scriptName);
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

bool gameFolderWritable(const Engine& engine) { return ::access(engine.files.root().c_str(), W_OK) == 0; }

// The name is split while still in the script's encoding and converted part by part. A part that
// is ".." is dropped, not resolved, so it cannot lead up out of the data folder.
fs::path fallbackPath(const Engine& engine, std::string_view name, Place place) {
  fs::path path = fallbackFolder(engine.files.root());
  for (const std::string& part : base::splitScriptPath(scriptName(engine, name, place)))
    if (part != "..") path /= base::scriptToUtf8(part);
  return path;
}

}  // namespace

std::string gameFolderHash(const fs::path& gameFolder) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = gameFolder;
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", fnv1a(canonical.string()));
  return hash;
}

fs::path fallbackFolder(const fs::path& gameFolder) {
  std::error_code error;
  // Taking the name from the canonical path gives "." or a symbolic link the same folder as the
  // real path. gameFolderHash resolves the path again, which leaves a canonical one as it is.
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = gameFolder;
  return dataHome() / "torvane" / (canonical.filename().string() + "-" + gameFolderHash(canonical));
}

std::optional<fs::path> findKeptFile(const Engine& engine, std::string_view name, Place place) {
  if (saveFolderOutside(engine, place)) return std::nullopt;
  fs::path fallback = fallbackPath(engine, name, place);
  std::error_code error;
  // A missing file, or an error while asking, makes this false and sends the search on to the game
  // folder.
  if (fs::is_regular_file(fallback, error)) return fallback;
  return engine.files.find(scriptName(engine, name, place));
}

std::optional<std::vector<uint8_t>> readKeptFile(const Engine& engine, std::string_view name, Place place) {
  std::optional<fs::path> path = findKeptFile(engine, name, place);
  if (!path) return std::nullopt;
  return base::readFileBytes(*path);
}

namespace {

// Where a kept file is written, or why it cannot be.
struct WritePlace {
  fs::path path;
  bool inGameFolder = false;
  std::string failure;
};

WritePlace writePlace(const Engine& engine, std::string_view name, Place place) {
  const std::string inScript = scriptName(engine, name, place);
  if (saveFolderOutside(engine, place))
    return {{}, false, "cannot write " + shownName(inScript) + ": the save folder lies outside the game folder"};
  if (gameFolderWritable(engine)) return {engine.files.pathForWriting(inScript), true, {}};
  fs::path path = fallbackPath(engine, name, place);
  std::error_code error;
  // Folders that already exist are no error, so this can run before every write to the data
  // folder.
  fs::create_directories(path.parent_path(), error);
  if (error) return {{}, false, "cannot create " + path.parent_path().string() + ": " + error.message()};
  return {path, false, {}};
}

}  // namespace

std::string writeKeptFile(const Engine& engine, std::string_view name, Place place, std::span<const uint8_t> bytes) {
  const KeptFileBytes file{std::string(name), bytes};
  return writeKeptFiles(engine, place, std::span(&file, 1));
}

std::string writeKeptFiles(const Engine& engine, Place place, std::span<const KeptFileBytes> files) {
  std::vector<WritePlace> places;
  // Two passes: all files are staged before the first commit, so a return from this first loop
  // leaves the old files standing.
  std::vector<std::unique_ptr<base::StagedFile>> staged;
  for (const KeptFileBytes& file : files) {
    places.push_back(writePlace(engine, file.name, place));
    if (!places.back().failure.empty()) return places.back().failure;
    staged.push_back(std::make_unique<base::StagedFile>(places.back().path, file.bytes.data(), file.bytes.size()));
    if (!staged.back()->failure().empty()) return staged.back()->failure();
  }
  // A commit that fails ends the loop with the files before it already replaced, so the order
  // given matters: writeSlot puts the picture before the record.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::string problem = staged[i]->commit(); !problem.empty()) return problem;
    // An older copy from a time the folder was read-only would otherwise be read first.
    std::error_code ignored;
    if (places[i].inGameFolder) fs::remove(fallbackPath(engine, files[i].name, place), ignored);
  }
  return {};
}

void removeKeptFile(const Engine& engine, std::string_view name, Place place) {
  if (saveFolderOutside(engine, place)) return;
  std::error_code error;
  // Both copies go. With one left, findKeptFile would still find the file and the slot would seem
  // to exist.
  fs::remove(fallbackPath(engine, name, place), error);
  if (std::optional<fs::path> path = engine.files.find(scriptName(engine, name, place))) fs::remove(*path, error);
}

// isKeptFileName recognises this pattern, so a change to either slot name has to be made there
// too.
std::string slotFileName(int slot) { return "save" + std::to_string(slot) + ".dat"; }
std::string screenshotFileName(int slot) { return "save" + std::to_string(slot) + ".ss"; }

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// envdata, gloval.sav, kidoku.dat, the name logs and the slots (save N.dat, save N.ss), in any
// letter case, as the lookup may have reused an existing spelling.
bool isKeptFileName(std::string_view name) {
  for (std::string_view kept : {"envdata", "gloval.sav", "kidoku.dat", "Torvflog.dat", "Torvllog.dat"})
    if (equalsIgnoringCase(name, kept)) return true;
  for (std::string_view extension : {".dat", ".ss"}) {
    // The length test asks for at least one digit, since all_of is true for an empty range:
    // "save.dat" has 8 characters, 4 + 4, and is refused, while "save12.dat" has 10 and leaves
    // "12" as its digits.
    if (name.size() <= 4 + extension.size() || !equalsIgnoringCase(name.substr(0, 4), "save") ||
        !equalsIgnoringCase(name.substr(name.size() - extension.size()), extension))
      continue;
    std::string_view digits = name.substr(4, name.size() - 4 - extension.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

}  // namespace

void removeStaleTemporaries(const Engine& engine) {
  std::vector<fs::path> folders = {engine.files.root(), fallbackFolder(engine.files.root())};
  if (!engine.saves.saveFolder.empty() && !saveFolderOutside(engine, Place::SaveFolder)) {
    if (std::optional<fs::path> folder = engine.files.find(engine.saves.saveFolder)) folders.push_back(*folder);
    folders.push_back(fallbackPath(engine, "", Place::SaveFolder));  // the save folder inside the data folder
  }
  for (const fs::path& folder : folders) base::removeStaleTemporaries(folder, isKeptFileName);
}

}  // namespace torvane::save
