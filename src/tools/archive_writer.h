#pragma once
// Writes archive-set files and unpacker archives (the interpreter only reads them).

#include "archive/archive_index.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::tools {

struct PackedEntry {
  std::string name;  // as the lookup expects it: normalised Shift-JIS
  int type = 0;      // 0 stored, 1 SPB image, 2 LZSS; unpacker archives hold stored entries only
  std::vector<uint8_t> data;  // the bytes as stored
  uint32_t size = 0;          // uncompressed size
};

// The whole archive file, `headerSkip` zero bytes first; throws std::invalid_argument when the
// entries do not fit the format (more than 65535, a name with a NUL, data beyond 4 GiB).
std::vector<uint8_t> buildArchive(const std::vector<PackedEntry>& entries, archive::IndexLayout layout,
                                  int headerSkip = 0);

}  // namespace torvane::tools
