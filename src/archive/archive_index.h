#pragma once
// The index of an archive-set file and of an unpacker archive read by the built-in reader.
// All numbers are big-endian; names are NUL-terminated Shift-JIS with '\' separators.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvane::archive {

struct IndexEntry {
  std::string name;
  int type = 0;  // 0 stored, 1 SPB image, 2 LZSS; unpacker archives store only
  uint32_t position = 0;  // data base + offset, counted from the first byte after the header skip
  uint32_t storedSize = 0;
  uint32_t size = 0;
};

// Longer names count as a damaged index rather than a reason to read on.
inline constexpr size_t kMaxEntryNameLength = 1024;

enum class IndexLayout { ArchiveSet, Unpacker };

struct ArchiveIndex {
  int declaredCount = 0;  // the entry count of the header
  std::vector<IndexEntry> entries;
  // The first entry of each name, as a front-to-back scan finds it.
  std::unordered_map<std::string, size_t> byName;
  // The file ended inside the header or an entry (or a name was absurdly long): names not
  // among `entries` end the lookup.
  bool truncated = false;
  // The bytes given ended inside the index; with the whole file that is a truncated index.
  bool needsMoreBytes = false;

  const IndexEntry* find(const std::string& name) const;
};

// Reads the index from the archive's first bytes (`skip` bytes before the header are ignored).
// `bytes` may end before the file does: then `truncated` is set, and the caller gives more.
ArchiveIndex readArchiveIndex(std::span<const uint8_t> bytes, int skip, IndexLayout layout);

// Indexes by file, read again only when the file's size or modification time changes.
class IndexCache {
 public:
  // The index of the archive at `path`; nothing when it cannot be read.
  const ArchiveIndex* index(const std::filesystem::path& path, int skip, IndexLayout layout);

 private:
  struct Cached {
    uintmax_t fileSize = 0;
    std::filesystem::file_time_type modified;
    int skip = 0;
    IndexLayout layout = IndexLayout::ArchiveSet;
    ArchiveIndex index;
  };
  std::unordered_map<std::string, Cached> cached_;
};

}  // namespace torvane::archive
