#pragma once
// Reading a whole outside file in one go, for the readers that decode it from memory, and
// replacing one whole, so that a crash never leaves half of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torvane::base {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path);

// Writes the bytes to a temporary file in the same folder, flushes it to the disk and renames
// it over any old file: a crash, a kill or a full disk leaves the old file or the new one,
// never a mix. Gives an error text, empty on success; on failure the old file is untouched.
std::string replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace torvane::base
