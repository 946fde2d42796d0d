#pragma once
// Resources packed in archives: the archive set ("arc.tva", "arc1.tva" … "arc9.tva" in up to two
// folders) and the archives registered for unpacker plug-ins. Loaders try the plain file first and
// come here when it does not exist.

#include "archive/archive_index.h"
#include "archive/entry_name.h"
#include "base/game_files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::archive {

inline constexpr int kMaxUnpackers = 50;

struct ArchiveSet {
  int archiveMode = 0;  // 1 after `tva`, `tv2` or `tv3`
  // `tv2` and `tv3` set separate flags whose skips add up.
  bool oneByteSkip = false;
  bool twoByteSkip = false;
  int headerSkip() const { return (oneByteSkip ? 1 : 0) + (twoByteSkip ? 2 : 0); }
  std::string archiveFolder;  // Shift-JIS, without a trailing backslash; empty: the game folder
  std::string secondFolder;   // searched when the first folder yields nothing
  std::vector<std::string> unpackerList;  // "archive|library", lower-cased

  // Indexes read once and kept while their file stays the same.
  IndexCache indexCache;
};

struct ArchiveEntry {
  std::string archivePath;  // the archive file on disk
  int type = 0;             // 0 stored, 1 SPB image, 2 LZSS
  uint32_t position = 0;    // data base + entry offset, not counting the header skip
  uint32_t storedSize = 0;
  uint32_t size = 0;        // uncompressed size
};

// The entry of the archive set holding `name`. Names that could leave the temporary folder
// (a ".." part, an absolute name, a device name) are never found.
std::optional<ArchiveEntry> findInArchives(Engine& engine, const std::string& name);
// The same lookup over a game's files and an archive set of its own, without an engine (the
// script checker reads the archives without running the game).
std::optional<ArchiveEntry> findInArchiveSet(const base::GameFiles& files, ArchiveSet& set, const std::string& name);

// The entry's stored bytes (still compressed for types 1 and 2), cut short where the archive
// file ends; nothing when the file cannot be read or the data lies beyond its end.
std::optional<std::string> readArchiveEntry(Engine& engine, const ArchiveEntry& entry);

// Extracts the resource into the private temporary folder under the last part of its name and
// gives that file's path; nothing when no archive holds it. The caller deletes the file when
// done. Extraction failures are script errors.
std::optional<std::filesystem::path> openResource(Engine& engine, const std::string& name);

// What the exported `TVAGetFile` reports: the entry without extracting it.
struct ArchivedFile {
  std::string archivePath;
  uint32_t position = 0;  // not counting the header skip
  uint32_t size = 0;      // uncompressed size
};
std::optional<ArchivedFile> tvaGetFile(Engine& engine, const std::string& name);

}  // namespace torvane::archive
