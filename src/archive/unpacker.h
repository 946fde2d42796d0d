#pragma once
// The entry points of unpacker plug-ins registered with `arc` (C calling convention).

#include <cstddef>
#include <cstdint>

namespace torvane::archive {

// What `GetFileInfo` fills in; the host reads only `position`.
struct UnpackerFileInfo {
  uint8_t method[8];
  uint32_t position;  // non-zero when the plug-in found the file
  uint32_t compressedSize;
  uint32_t fileSize;
  uint32_t timestamp;
  char path[200];
  char fileName[200];
  uint32_t checksum;
};
static_assert(offsetof(UnpackerFileInfo, position) == 8);

// GetFileInfo(archive, 0, name, 0x80, info): 0 when the name is in the archive.
using GetFileInfoEntry = int32_t (*)(const char* archive, int32_t offset, const char* name, uint32_t flags,
                                     UnpackerFileInfo* info);
// GetFile(archive, position, destination folder, 0, no callback, 0): 0 when the file was
// written into the destination folder.
using GetFileEntry = int32_t (*)(const char* archive, int32_t position, const char* destination, uint32_t flags,
                                 void* progressCallback, int32_t callbackData);

inline constexpr uint32_t kGetFileInfoIgnoreCase = 0x80;

}  // namespace torvane::archive
