// list and extract.

#include "archive/entry_name.h"
#include "archive/lzss.h"
#include "graphics/spb.h"
#include "base/cp932.h"
#include "tools/bmp_file.h"
#include "tools/tva/tva.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>

namespace torvane::tva {
namespace fs = std::filesystem;
namespace {

// Types outside 0 to 2 are still listed under a label, while decodeEntry refuses to extract them.
const char* typeName(int type) {
  switch (type) {
    case 0: return "stored";
    case 1: return "spb";
    case 2: return "lzss";
    default: return "unknown";
  }
}

// Holds one archive for a whole list or extract run. The entries handed out by index() are used by
// pointer and reference, so the object must stay alive until the last one is processed.
class OpenedArchive {
 public:
  OpenedArchive(const fs::path& path, int headerSkip, archive::IndexLayout layout)
      : path_(path), headerSkip_(headerSkip) {
    // The error_code form keeps a missing file from throwing a filesystem exception, so that case
    // and an unreadable index both end in the same Failure.
    std::error_code error;
    fileSize_ = fs::file_size(path, error);
    const archive::ArchiveIndex* index = error ? nullptr : cache_.index(path, headerSkip, layout);
    if (!index) throw Failure(path.string() + ": cannot open the archive");
    index_ = index;
  }

  const archive::ArchiveIndex& index() const { return *index_; }
  std::string damage() const {
    return path_.string() + ": the index is damaged or truncated after " + std::to_string(index_->entries.size()) +
           " of " + std::to_string(index_->declaredCount) + " entries";
  }
  // Stored entries are copied by their uncompressed size, the others read by their stored size.
  uint32_t dataBytes(const archive::IndexEntry& entry) const { return entry.type == 0 ? entry.size : entry.storedSize; }
  // The sum is made in 64 bits because 32 would wrap: position 4294967290 plus 100 bytes would
  // come out as 94 and pass. Data ending exactly at the end of the file is accepted.
  bool dataInside(const archive::IndexEntry& entry) const {
    return uint64_t{entry.position} + headerSkip_ + dataBytes(entry) <= fileSize_;
  }
  // Call dataInside first: the buffer is sized from the index alone, before a byte is read.
  std::vector<uint8_t> data(const archive::IndexEntry& entry) const {
    std::ifstream file(path_, std::ios::binary);
    std::vector<uint8_t> bytes(dataBytes(entry));
    file.seekg(static_cast<std::streamoff>(uint64_t{entry.position} + headerSkip_));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening, seeking and reading, since a failed stream stays failed and a
    // short read fails it too.
    if (!file) throw Failure(path_.string() + ": cannot read the data of " + displayName(entry.name));
    return bytes;
  }

 private:
  fs::path path_;
  int headerSkip_;
  uintmax_t fileSize_ = 0;
  archive::IndexCache cache_;
  // Never null once the constructor has finished, so index() and damage() use it unchecked.
  const archive::ArchiveIndex* index_ = nullptr;
};

// The file bytes an entry stands for; empty with a message on stderr when it cannot be decoded.
std::optional<std::vector<uint8_t>> decodeEntry(const OpenedArchive& archive, const archive::IndexEntry& entry) {
  std::string name = displayName(entry.name);
  if (!archive.dataInside(entry)) {
    std::cerr << "torvane-tva: " << name << ": the data lies beyond the end of the archive\n";
    return std::nullopt;
  }
  std::vector<uint8_t> stored = archive.data(entry);
  if (entry.type == 0) return stored;
  if (entry.type == 2) {
    // The whole stream, as the interpreter extracts it.
    std::vector<uint8_t> decoded = archive::lzssDecode(stored, std::numeric_limits<uint32_t>::max());
    // A size mismatch only warns; the decoded bytes are still written and the exit status does not
    // change.
    if (decoded.size() != entry.size)
      std::cerr << "torvane-tva: warning: " << name << ": decodes to " << decoded.size() << " bytes, the index says "
                << entry.size << "\n";
    return decoded;
  }
  if (entry.type == 1) {
    std::optional<graphics::Surface> image = graphics::spbDecode(stored);
    // The result is a BMP file, though outputPath keeps the entry's own name.
    if (image) return tools::writeBmp24(*image);
    std::cerr << "torvane-tva: " << name << ": the SPB image is damaged\n";
    return std::nullopt;
  }
  std::cerr << "torvane-tva: " << name << ": unknown entry type " << entry.type << "\n";
  return std::nullopt;
}

// Does not check the name itself: appending an absolute part would drop the folder, so
// extractAction tests the name before calling this.
fs::path outputPath(const fs::path& folder, const std::string& sjisName) {
  fs::path path = folder;
  for (const std::string& part : archive::nameParts(sjisName)) path /= base::sjisToUtf8(part);
  return path;
}

// Without names the result follows archive order, otherwise argument order, and a name given twice
// is chosen twice. allFound is only ever cleared here, so the caller must start it as true.
std::vector<const archive::IndexEntry*> chosenEntries(const archive::ArchiveIndex& index,
                                                      const std::vector<std::string>& names, bool& allFound) {
  std::vector<const archive::IndexEntry*> chosen;
  if (names.empty()) {
    // For entries A, B, A this picks the first A and B, whereas listAction prints all three.
    std::set<std::string> seen;
    // Later entries of a name are never found by the interpreter.
    for (const archive::IndexEntry& entry : index.entries)
      if (seen.insert(entry.name).second) chosen.push_back(&entry);
    return chosen;
  }
  for (const std::string& name : names) {
    const archive::IndexEntry* entry = index.find(archive::normaliseName(base::utf8ToSjis(name)));
    if (entry) {
      chosen.push_back(entry);
    } else {
      std::cerr << "torvane-tva: " << name << ": not in the archive\n";
      allFound = false;
    }
  }
  return chosen;
}

}  // namespace

int listAction(const Arguments& arguments) {
  if (arguments.operands.size() != 1) throw UsageError("list needs exactly one ARCHIVE");
  OpenedArchive archive(arguments.operands[0], arguments.headerSkip, arguments.layout);
  std::printf("%-7s %10s %10s  %s\n", "type", "stored", "size", "name");
  for (const archive::IndexEntry& entry : archive.index().entries) {
    std::printf("%-7s %10" PRIu32 " %10" PRIu32 "  %s%s\n", typeName(entry.type), entry.storedSize, entry.size,
                displayName(entry.name).c_str(), archive.dataInside(entry) ? "" : "  (data beyond the end)");
  }
  if (archive.index().truncated) {
    // The table is flushed first so that it comes before the damage message when both streams
    // share a terminal.
    std::fflush(stdout);
    std::cerr << "torvane-tva: " << archive.damage() << "\n";
    return 1;
  }
  return 0;
}

// A refused, missing or undecodable entry is skipped and turns the exit status to 1, while a
// thrown Failure ends the run and leaves the files already written.
int extractAction(const Arguments& arguments) {
  if (arguments.operands.empty()) throw UsageError("extract needs an ARCHIVE");
  if (arguments.output.empty()) throw UsageError("extract needs -o DIR");
  OpenedArchive archive(arguments.operands[0], arguments.headerSkip, arguments.layout);
  bool succeeded = true;
  std::vector<std::string> names(arguments.operands.begin() + 1, arguments.operands.end());
  for (const archive::IndexEntry* entry : chosenEntries(archive.index(), names, succeeded)) {
    if (!archive::isSafeEntryName(entry->name)) {
      std::cerr << "torvane-tva: " << displayName(entry->name) << ": refused: the name leaves the output folder\n";
      succeeded = false;
      continue;
    }
    std::optional<std::vector<uint8_t>> bytes = decodeEntry(archive, *entry);
    if (!bytes) {
      succeeded = false;
      continue;
    }
    fs::path output = outputPath(arguments.output, entry->name);
    std::error_code error;
    // Entry names can have several parts, so the folders between are made here; ones that already
    // exist are no error.
    fs::create_directories(output.parent_path(), error);
    if (error) throw Failure(output.parent_path().string() + ": cannot create the folder");
    writeWholeFile(output, *bytes);
  }
  // Whatever entries were read from a truncated index have been extracted by now; the status still
  // reports the loss.
  if (archive.index().truncated) {
    std::cerr << "torvane-tva: " << archive.damage() << "\n";
    succeeded = false;
  }
  return succeeded ? 0 : 1;
}

}  // namespace torvane::tva
