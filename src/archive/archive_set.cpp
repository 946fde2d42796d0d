#include "archive/archive_set.h"

#include "archive/lzss.h"
#include "archive/unpacker.h"
#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

namespace torvane::archive {
namespace fs = std::filesystem;
using base::sjis;

namespace {

constexpr int kArchivesPerFolder = 10;
// In lower case because `arc` lower-cases a registration before storing it.
constexpr char kBuiltInUnpacker[] = "torvunarc.dll";
constexpr size_t kCopyBlock = size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const fs::path& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

std::string archiveFileName(int number) {
  return number == 0 ? "arc.tva" : "arc" + std::to_string(number) + ".tva";
}

// The folders of the archive set in search order; "" is the game folder.
std::vector<std::string> archiveFolders(const ArchiveSet& set) {
  std::vector<std::string> folders{set.archiveFolder};
  if (!set.secondFolder.empty()) {
    std::string second = set.secondFolder;
    // `tvadir` strips the separator when it stores its folder, but `addtvadir` stores the text as
    // given, so it is done here. A double-byte character ending in 0x5C is left whole.
    if (endsWithSeparator(second)) second.pop_back();
    folders.push_back(second);
  }
  return folders;
}

std::string withSlashesAsBackslashes(std::string name) {
  // A plain byte replace is enough, as 0x2F does not occur as a second byte in Shift-JIS. Letter
  // case stays as the script wrote it, unlike in normaliseName.
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

fs::path temporaryPath(const Engine& engine, const std::string& sjisFileName) {
  return engine.host.tempFolder / base::scriptToUtf8(sjisFileName);
}

[[noreturn]] void cannotOpen(const fs::path& path) {
  script::scriptError(base::utf8ToScript(path.string()) + sjis("が開けませんでした。"), sjis("エラー"));
}

// `count` bytes of the file from `start`, fewer where the file ends; nothing when it cannot be
// read or `start` lies beyond its end.
std::optional<std::string> readRange(const fs::path& path, uint64_t start, uint32_t count) {
  File file = openFile(path, "rb");
  std::error_code error;
  uintmax_t fileSize = fs::file_size(path, error);
  if (!file || error || start > fileSize) return std::nullopt;
  // Capped by the file's size, so a damaged index cannot demand a huge buffer: 500 bytes from 900
  // in a file of 1000 give 100. A start exactly at the end gives an empty string, not a failure.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(count, fileSize - start)), '\0');
  if (fseeko(file.get(), static_cast<off_t>(start), SEEK_SET) != 0) return std::nullopt;
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes;
}

// Copies exactly `count` bytes from `start`; false when the archive ends first or a write fails.
bool copyRange(std::FILE* archive, uint64_t start, uint64_t count, std::FILE* output) {
  if (fseeko(archive, static_cast<off_t>(start), SEEK_SET) != 0) return false;
  std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(count, kCopyBlock)));
  while (count > 0) {
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, block.size()));
    if (std::fread(block.data(), 1, wanted, archive) != wanted) return false;
    if (std::fwrite(block.data(), 1, wanted, output) != wanted) return false;
    count -= wanted;
  }
  return true;
}

// Writes the data of an entry into `output`; a failure is a script error and leaves no file.
void extractInto(const fs::path& archivePath, uint64_t start, const ArchiveEntry& entry, const fs::path& output) {
  // SPB images are decoded by the image loader only; types the format does not define are
  // refused rather than extracted as empty files.
  if (entry.type != 0 && entry.type != 2) cannotOpen(output);
  File archive = openFile(archivePath, "rb");
  File file = openFile(output, "wb");
  if (!archive || !file) cannotOpen(output);
  bool written;
  // Stored data is copied by its `size`; compressed data is read by its `storedSize`, and the
  // stream itself decides how much comes out.
  if (entry.type == 0) {
    written = copyRange(archive.get(), start, entry.size, file.get());
  } else {
    archive.reset();
    std::optional<std::string> stored = readRange(archivePath, start, entry.storedSize);
    auto input = stored ? std::span(reinterpret_cast<const uint8_t*>(stored->data()), stored->size())
                        : std::span<const uint8_t>();
    written = lzssDecodeToFile(input, file.get());
  }
  // Buffered bytes may fail to reach the disk only now, and the closer drops the result of fclose.
  // The flush stands first so that it runs whatever `written` says.
  written = std::fflush(file.get()) == 0 && written;
  if (!written) {
    // Closed before the removal, since some platforms refuse to delete an open file.
    file.reset();
    std::error_code error;
    fs::remove(output, error);
    cannotOpen(output);
  }
}

// Archives store Shift-JIS names: a UTF-8 script's name is looked up in that form where
// Shift-JIS can spell it (an archive of a converted game), else as its own bytes.
std::string archiveKey(const std::string& name) {
  if (!base::scriptIsUtf8()) return normaliseName(name);
  const std::string sjis = base::utf8ToSjis(name);
  return normaliseName(base::sjisToUtf8(sjis) == name ? sjis : name);
}

std::optional<fs::path> openWithBuiltInUnpacker(Engine& engine, const std::string& archiveName,
                                                const std::string& name) {
  std::optional<fs::path> archivePath = engine.files.find(archiveName);
  if (!archivePath) return std::nullopt;
  const ArchiveIndex* index = engine.archive.indexCache.index(*archivePath, 0, IndexLayout::Unpacker);
  std::string key = archiveKey(name);
  const IndexEntry* found = index ? index->find(key) : nullptr;
  if (!found) return std::nullopt;
  fs::path output = temporaryPath(engine, lastNamePart(key));
  ArchiveEntry entry{archivePath->string(), 0, found->position, found->storedSize, found->size};
  extractInto(*archivePath, found->position, entry, output);
  return output;
}

std::optional<fs::path> openWithPlugin(Engine& engine, const std::string& archiveName, const std::string& library,
                                       const std::string& name) {
  auto getFileInfo = reinterpret_cast<GetFileInfoEntry>(engine.libraries.entryPoint(library, "GetFileInfo"));
  auto getFile = reinterpret_cast<GetFileEntry>(engine.libraries.entryPoint(library, "GetFile"));
  if (!getFileInfo || !getFile) return std::nullopt;
  // The plug-in opens the archive itself, so it gets the file's real path.
  std::optional<fs::path> found = engine.files.find(archiveName);
  std::string archivePath = found ? found->string() : archiveName;
  UnpackerFileInfo info{};
  // `info` starts zeroed, so a plug-in that reports success without filling in a position also
  // counts as not having the file.
  if (getFileInfo(archivePath.c_str(), 0, name.c_str(), kGetFileInfoIgnoreCase, &info) != 0 || info.position == 0)
    return std::nullopt;
  std::string destination = engine.host.tempFolder.string() + "/";
  if (getFile(archivePath.c_str(), static_cast<int32_t>(info.position), destination.c_str(), 0, nullptr, 0) != 0)
    return std::nullopt;
  // The plug-in names the file itself, perhaps in another letter case than the script.
  std::optional<fs::path> written = base::GameFiles(engine.host.tempFolder).find(lastNamePart(name));
  std::error_code error;
  if (written && fs::is_regular_file(*written, error)) return written;
  return std::nullopt;
}

std::optional<fs::path> openWithUnpacker(Engine& engine, const std::string& registration, const std::string& name) {
  // Split at the first bar; a registration without one is passed over.
  size_t bar = registration.find('|');
  if (bar == std::string::npos) return std::nullopt;
  std::string archiveName = registration.substr(0, bar);
  std::string library = registration.substr(bar + 1);
  // Only the last part of the library name counts: "data.arc|plugins\torvunarc.dll" also picks the
  // built-in reader.
  if (lastNamePart(library) == kBuiltInUnpacker) return openWithBuiltInUnpacker(engine, archiveName, name);
  return openWithPlugin(engine, archiveName, library, name);
}

}  // namespace

std::optional<ArchiveEntry> findInArchiveSet(const base::GameFiles& files, ArchiveSet& set, const std::string& name) {
  std::string key = archiveKey(name);
  if (!isSafeEntryName(key)) return std::nullopt;
  for (const std::string& folder : archiveFolders(set)) {
    // A missing archive ends the sequence of its folder.
    for (int number = 0; number < kArchivesPerFolder; ++number) {
      std::string fileName = archiveFileName(number);
      std::optional<fs::path> path = files.find(folder.empty() ? fileName : folder + "\\" + fileName);
      std::error_code error;
      if (!path || !fs::is_regular_file(*path, error)) break;
      const ArchiveIndex* index = set.indexCache.index(*path, set.headerSkip(), IndexLayout::ArchiveSet);
      if (!index) break;
      if (const IndexEntry* entry = index->find(key))
        return ArchiveEntry{path->string(), entry->type, entry->position, entry->storedSize, entry->size};
      // A damaged index ends the whole lookup.
      if (index->truncated) return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<ArchiveEntry> findInArchives(Engine& engine, const std::string& name) {
  return findInArchiveSet(engine.files, engine.archive, name);
}

std::optional<std::string> readArchiveEntry(Engine& engine, const ArchiveEntry& entry) {
  // Widened before adding, because a position near the 32-bit limit would wrap. The skip is taken
  // from the current flags, so they must be the same as when the entry was found.
  return readRange(entry.archivePath, uint64_t{entry.position} + engine.archive.headerSkip(), entry.storedSize);
}

std::optional<fs::path> openResource(Engine& engine, const std::string& name) {
  std::string slashed = withSlashesAsBackslashes(name);
  if (!isSafeEntryName(normaliseName(slashed))) return std::nullopt;
  // The mode governs the archive set alone; registered unpacker archives are searched either way.
  if (engine.archive.archiveMode) {
    if (std::optional<ArchiveEntry> entry = findInArchives(engine, slashed)) {
      fs::path output = temporaryPath(engine, lastNamePart(slashed));
      extractInto(entry->archivePath, uint64_t{entry->position} + engine.archive.headerSkip(), *entry, output);
      return output;
    }
  }
  for (const std::string& registration : engine.archive.unpackerList)
    if (std::optional<fs::path> path = openWithUnpacker(engine, registration, slashed)) return path;
  return std::nullopt;
}

std::optional<ArchivedFile> tvaGetFile(Engine& engine, const std::string& name) {
  // Looks in the archive set only, so resources of unpacker archives are not reported.
  if (!engine.archive.archiveMode) return std::nullopt;
  std::optional<ArchiveEntry> entry = findInArchives(engine, name);
  if (!entry) return std::nullopt;
  return ArchivedFile{entry->archivePath, entry->position, entry->size};
}

}  // namespace torvane::archive
