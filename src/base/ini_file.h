#pragma once
// Reading INI files ("[section]" lines and "key=value" lines) as the profile functions of the
// platform games were written for read them: section and key names compare without regard to
// letter case, blanks around names and values are dropped, one pair of quotes around a value
// is removed, lines beginning with ';' are comments, the first match wins.

#include "base/text_encoding.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::base {

std::optional<std::string> findIniValue(std::string_view text, std::string_view section, std::string_view key,
                                        TextEncoding encoding);

// Nothing when the file cannot be read (or is larger than any profile file could sensibly be).
std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, TextEncoding encoding);

}  // namespace torvane::base
