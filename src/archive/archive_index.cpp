/*
 * Turns an archive's leading bytes into a list of entries with a name lookup, and keeps the result
 * per path. A cache lookup compares the file's size and time, the skip and the layout with what it
 * holds. On a mismatch the file is read in growing pieces, and the whole buffer is parsed anew
 * after each piece until the parser stops asking for more. Pointers handed out lead into the
 * cache's own storage and stay good until the same path is read again.
 */
#include "archive/archive_index.h"

#include "base/byte_reader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

namespace torvane::archive {
namespace fs = std::filesystem;
namespace {

constexpr size_t kFirstRead = size_t{1} << 16;
constexpr size_t kFixedEntryBytes = 13;  // type and three 32-bit numbers, at most
// The largest index a file can have: 65535 entries of the longest name.
constexpr size_t kLargestIndex = 6 + 65535 * (kMaxEntryNameLength + 1 + kFixedEntryBytes);

bool readEntry(base::ByteReader& reader, uint32_t dataBase, IndexLayout layout, ArchiveIndex& index) {
  size_t nameStart = reader.position();
  std::string_view name = reader.cString();
  if (reader.overrun() || name.size() > kMaxEntryNameLength) {
    index.truncated = true;
    // With no NUL in the bytes left, more input helps only while the name could still be short
    // enough: 536 bytes from nameStart ask for more, 1025 mean a damaged index.
    index.needsMoreBytes = reader.overrun() && reader.size() - nameStart <= kMaxEntryNameLength;
    return false;
  }
  IndexEntry entry;
  entry.name = name;
  if (layout == IndexLayout::ArchiveSet) {
    entry.type = reader.u8();
    entry.position = dataBase + reader.u32be();  // 32-bit offsets wrap, as in the format
    entry.storedSize = reader.u32be();
    entry.size = reader.u32be();
  } else {
    entry.position = dataBase + reader.u32be();
    entry.size = entry.storedSize = reader.u32be();
  }
  if (reader.overrun()) {
    index.truncated = index.needsMoreBytes = true;
    return false;
  }
  // Must come before the push, while size() is still this entry's index and its name has not been
  // moved away; emplace keeps an earlier entry of the same name.
  index.byName.emplace(entry.name, index.entries.size());
  index.entries.push_back(std::move(entry));
  return true;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the file's first bytes, more of them while the index needs them.
std::optional<ArchiveIndex> readIndexFromFile(const fs::path& path, uintmax_t fileSize, int skip,
                                              IndexLayout layout) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  size_t limit = static_cast<size_t>(std::min<uintmax_t>(fileSize, kLargestIndex + skip));
  std::vector<uint8_t> bytes;
  size_t wanted = std::min(limit, kFirstRead);
  while (true) {
    size_t have = bytes.size();
    bytes.resize(wanted);
    bytes.resize(have + std::fread(bytes.data() + have, 1, wanted - have, file.get()));
    ArchiveIndex index = readArchiveIndex(bytes, skip, layout);
    // A short read or a reached limit ends the loop too, and `truncated` then stands. Otherwise
    // the buffer grows from 64 KiB to 256 KiB, 1 MiB and so on.
    if (!index.needsMoreBytes || bytes.size() < wanted || wanted == limit) return index;
    wanted = std::min(limit, wanted * 4);
  }
}

}  // namespace

const IndexEntry* ArchiveIndex::find(const std::string& name) const {
  auto found = byName.find(name);
  return found == byName.end() ? nullptr : &entries[found->second];
}

ArchiveIndex readArchiveIndex(std::span<const uint8_t> bytes, int skip, IndexLayout layout) {
  ArchiveIndex index;
  base::ByteReader reader(bytes);
  reader.skip(static_cast<size_t>(skip));
  int count = index.declaredCount = reader.u16be();
  uint32_t dataBase = reader.u32be();
  if (reader.overrun()) {
    index.truncated = index.needsMoreBytes = true;
    return index;
  }
  // The declared count may exceed what the bytes can hold, so it is capped: 65535 declared with 50
  // bytes left reserves 10. An entry takes at least 9 bytes even with an empty name, so the cap is
  // not too low.
  index.entries.reserve(static_cast<size_t>(std::min<size_t>(count, reader.remaining() / 5)));
  for (int i = 0; i < count && readEntry(reader, dataBase, layout, index); ++i) {
  }
  return index;
}

const ArchiveIndex* IndexCache::index(const fs::path& path, int skip, IndexLayout layout) {
  std::error_code error;
  uintmax_t fileSize = fs::file_size(path, error);
  if (error) return nullptr;
  fs::file_time_type modified = fs::last_write_time(path, error);
  if (error) return nullptr;
  auto cached = cached_.find(path.string());
  if (cached != cached_.end() && cached->second.fileSize == fileSize && cached->second.modified == modified &&
      cached->second.skip == skip && cached->second.layout == layout)
    return &cached->second.index;
  std::optional<ArchiveIndex> index = readIndexFromFile(path, fileSize, skip, layout);
  if (!index) return nullptr;
  Cached& slot = cached_[path.string()];
  slot = Cached{fileSize, modified, skip, layout, std::move(*index)};
  return &slot.index;
}

}  // namespace torvane::archive
