#pragma once
// Reading a whole outside file in one go, for the readers that decode it from memory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::base {

// The file's bytes; nothing when it cannot be opened or read, or is not a regular file.
// `failure`, when given, then says why: "cannot read PATH: Permission denied", ...
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::string* failure = nullptr);

}  // namespace torvane::base
