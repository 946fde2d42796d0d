#pragma once
// Reading and writing a whole outside file in one go, for the readers that decode it from memory
// and the writers that build it there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::base {

// The file's bytes; nothing when it cannot be opened or read, or is not a regular file (a
// folder, a device, a pipe). `failure`, when given, then says why: "cannot read PATH: is a
// folder", "cannot read PATH: No such file or directory", ...
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::string* failure = nullptr);

// Writes through a temporary file in the same folder, flushed to the disk and renamed over any
// old one: a crash, a kill or a full disk leaves the old file or the new one, never a mix. An existing output that is not a regular file (/dev/stdout,
// a pipe) is written in place instead. Gives an error text ("cannot write PATH: REASON"), empty
// on success.
std::string writeFileBytes(const std::filesystem::path& path, const void* bytes, size_t size);
std::string writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace torvane::base
