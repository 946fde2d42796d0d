#pragma once
// Where the files a player keeps lie. Slots, gloval.sav, kidoku.dat and the name logs lie in the
// save folder (the game folder when none is set), envdata in the game folder. A game folder that
// cannot be written sends all of them to $XDG_DATA_HOME/torvane/NAME-HASH (else
// ~/.local/share/torvane/NAME-HASH), NAME being the folder's name and HASH a short hash of its
// canonical path; reads look there first. A save folder outside the game folder (an absolute
// name, or one that climbs out with "..") holds nothing: its files are neither read nor written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::save {

enum class Place { SaveFolder, GameFolder };

// A short hash of the game folder's canonical path (eight hex digits), telling apart games whose
// folders have the same name.
std::string gameFolderHash(const std::filesystem::path& gameFolder);
// The folder a read-only game's files go to.
std::filesystem::path fallbackFolder(const std::filesystem::path& gameFolder);

// The existing file of that name, if any (Shift-JIS name).
std::optional<std::filesystem::path> findKeptFile(const Engine& engine, std::string_view name, Place place);
std::optional<std::vector<uint8_t>> readKeptFile(const Engine& engine, std::string_view name, Place place);
// Replaces the file whole; an error text, empty on success. Whatever is not a regular file at
// its place (a pipe, a device) is refused, never written through.
std::string writeKeptFile(const Engine& engine, std::string_view name, Place place, std::span<const uint8_t> bytes);
// Replaces the files together, in the order given, once every one of them was written: when one
// cannot be, none is replaced.
struct KeptFileBytes {
  std::string name;
  std::span<const uint8_t> bytes;
};
std::string writeKeptFiles(const Engine& engine, Place place, std::span<const KeptFileBytes> files);
// Removes the file wherever it lies.
void removeKeptFile(const Engine& engine, std::string_view name, Place place);

// The slot file names: save n.dat and save n.ss.
std::string slotFileName(int slot);
std::string screenshotFileName(int slot);

// Start-up: the temporary files that runs killed while writing a kept file left behind, in
// every folder kept files lie in, except those of processes still running.
void removeStaleTemporaries(const Engine& engine);

}  // namespace torvane::save
