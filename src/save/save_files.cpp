/*
 * Decides where a kept file is read, written or removed, given its name and Place. Each name first
 * becomes a script path, with the save folder put in front when it applies, and that path is
 * resolved either in the game folder or under a per-game folder in the user's data directory.
 * Writes choose by asking whether the game folder is writable at that moment; reads try the data
 * directory first, so a successful write to the game folder has to clear the copy there.
 */
#include "save/save_files.h"

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "engine/engine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace torvane::save {
namespace fs = std::filesystem;

namespace {

uint32_t fnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  // Unsigned arithmetic wraps at 32 bits, and the hash relies on it.
  for (unsigned char byte : text) hash = (hash ^ byte) * 16777619u;
  return hash;
}

fs::path dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as it would depend on the working directory.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home && home[0] ? home : "/tmp") / ".local" / "share";
}

std::string scriptName(const Engine& engine, std::string_view name, Place place) {
  const std::string& folder = engine.saves.saveFolder;
  if (place == Place::GameFolder || folder.empty()) return std::string(name);
  // The backslash is the script's separator: folder sv and save3.dat give sv\save3.dat.
  return folder + "\\" + std::string(name);
}

bool gameFolderWritable(const Engine& engine) { return ::access(engine.files.root().c_str(), W_OK) == 0; }

fs::path fallbackPath(const Engine& engine, std::string_view name, Place place) {
  fs::path path = fallbackFolder(engine.files.root());
  for (const std::string& part : base::splitScriptPath(scriptName(engine, name, place)))
    if (part != "..") path /= base::sjisToUtf8(part);
  return path;
}

}  // namespace

std::string gameFolderHash(const fs::path& gameFolder) {
  std::error_code error;
  // Resolving links and dots first gives one folder the same hash however its path is spelled.
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = gameFolder;
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", fnv1a(canonical.string()));
  return hash;
}

fs::path fallbackFolder(const fs::path& gameFolder) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = gameFolder;
  return dataHome() / "torvane" / (canonical.filename().string() + "-" + gameFolderHash(canonical));
}

std::optional<fs::path> findKeptFile(const Engine& engine, std::string_view name, Place place) {
  fs::path fallback = fallbackPath(engine, name, place);
  std::error_code error;
  // A missing file or a directory of that name falls through to the game folder.
  if (fs::is_regular_file(fallback, error)) return fallback;
  return engine.files.find(scriptName(engine, name, place));
}

std::optional<std::vector<uint8_t>> readKeptFile(const Engine& engine, std::string_view name, Place place) {
  std::optional<fs::path> path = findKeptFile(engine, name, place);
  if (!path) return std::nullopt;
  return base::readFileBytes(*path);
}

std::string writeKeptFile(const Engine& engine, std::string_view name, Place place, std::span<const uint8_t> bytes) {
  if (gameFolderWritable(engine)) {
    fs::path path = engine.files.pathForWriting(scriptName(engine, name, place));
    if (path.empty()) return "cannot write " + std::string(name) + " outside the game folder";
    std::string problem = base::writeFileBytes(path, bytes.data(), bytes.size());
    // An older copy from a time the folder was read-only would otherwise be read first.
    std::error_code ignored;
    // The removal waits for success, so a failed write does not cost the player the older copy.
    if (problem.empty()) fs::remove(fallbackPath(engine, name, place), ignored);
    return problem;
  }
  fs::path path = fallbackPath(engine, name, place);
  std::error_code error;
  // Folders that already exist are no error here; the save folder may add a level of its own.
  fs::create_directories(path.parent_path(), error);
  if (error) return "cannot create " + path.parent_path().string() + ": " + error.message();
  return base::writeFileBytes(path, bytes.data(), bytes.size());
}

void removeKeptFile(const Engine& engine, std::string_view name, Place place) {
  std::error_code error;
  // Both copies go, since findKeptFile would otherwise turn up the one left behind.
  fs::remove(fallbackPath(engine, name, place), error);
  if (std::optional<fs::path> path = engine.files.find(scriptName(engine, name, place))) fs::remove(*path, error);
}

std::string slotFileName(int slot) { return "save" + std::to_string(slot) + ".dat"; }
std::string screenshotFileName(int slot) { return "save" + std::to_string(slot) + ".ss"; }

void warnUnsaved(const std::string& problem) { std::cerr << "torvane: " << problem << "\n" << std::flush; }

}  // namespace torvane::save
