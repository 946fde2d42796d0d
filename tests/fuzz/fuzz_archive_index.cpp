// The index reader of both archive layouts, with every header skip.

#include "archive/archive_index.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int skip = data[0] % 3;
  auto layout = data[0] & 4 ? torvane::archive::IndexLayout::Unpacker : torvane::archive::IndexLayout::ArchiveSet;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  torvane::archive::ArchiveIndex index = torvane::archive::readArchiveIndex(bytes, skip, layout);
  if (index.entries.size() > static_cast<size_t>(index.declaredCount)) std::abort();
  for (const auto& entry : index.entries)
    if (index.find(entry.name) == nullptr || entry.name.size() > torvane::archive::kMaxEntryNameLength) std::abort();
  // A complete index never asks for more bytes.
  if (!index.truncated && index.needsMoreBytes) std::abort();
  return 0;
}
