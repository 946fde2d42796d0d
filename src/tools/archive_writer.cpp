/*
 * Builds a complete archive in memory: it validates the entries, works out the index size, then
 * writes header, index and data in that order. The header states where the data begins, so
 * indexBytes must count exactly the bytes that the index loop in buildArchive later writes.
 */
#include "tools/archive_writer.h"

#include <limits>
#include <stdexcept>

namespace torvane::tools {
namespace {

void putBigEndian(std::vector<uint8_t>& bytes, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

size_t indexBytes(const std::vector<PackedEntry>& entries, archive::IndexLayout layout) {
  // Six header bytes are the 2-byte entry count and the 4-byte data start. A lone entry with a
  // 5-byte name in an archive set then gives 6 + 5 + 1 + 13 = 25.
  size_t bytes = 6;
  for (const PackedEntry& entry : entries) bytes += entry.name.size() + 1 + (layout == archive::IndexLayout::ArchiveSet ? 13 : 8);
  return bytes;
}

}  // namespace

std::vector<uint8_t> buildArchive(const std::vector<PackedEntry>& entries, archive::IndexLayout layout,
                                  int headerSkip) {
  if (entries.size() > 0xFFFF) throw std::invalid_argument("an archive holds at most 65535 entries");
  uint64_t dataBase = indexBytes(entries, layout);
  uint64_t dataBytes = 0;
  for (const PackedEntry& entry : entries) {
    if (entry.name.empty() || entry.name.find('\0') != std::string::npos)
      throw std::invalid_argument("entry names must be non-empty and contain no NUL byte");
    if (layout == archive::IndexLayout::Unpacker && entry.type != 0)
      throw std::invalid_argument("unpacker archives hold stored entries only");
    dataBytes += entry.data.size();
  }
  // putBigEndian silently drops higher bytes, so this check is what keeps the 4-byte offsets and
  // lengths below exact.
  if (dataBase + dataBytes > std::numeric_limits<uint32_t>::max())
    throw std::invalid_argument("archive data beyond 4 GiB cannot be addressed");

  std::vector<uint8_t> bytes(static_cast<size_t>(headerSkip), 0);
  bytes.reserve(static_cast<size_t>(headerSkip + dataBase + dataBytes));
  putBigEndian(bytes, entries.size(), 2);
  putBigEndian(bytes, dataBase, 4);
  // Offsets count from the start of the data, and dataBase leaves out headerSkip as well.
  uint64_t offset = 0;
  for (const PackedEntry& entry : entries) {
    bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
    bytes.push_back(0);
    if (layout == archive::IndexLayout::ArchiveSet) {
      bytes.push_back(static_cast<uint8_t>(entry.type));
      putBigEndian(bytes, offset, 4);
      putBigEndian(bytes, entry.data.size(), 4);
      putBigEndian(bytes, entry.size, 4);
    } else {
      putBigEndian(bytes, offset, 4);
      putBigEndian(bytes, entry.data.size(), 4);
    }
    offset += entry.data.size();
  }
  // Must run in the same order as the index loop, since the offsets were summed in that order.
  for (const PackedEntry& entry : entries) bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
  return bytes;
}

}  // namespace torvane::tools
