#pragma once
// Resource names as archives store them: Shift-JIS, '\' between folders, ASCII letters lower.

#include <string>
#include <string_view>
#include <vector>

namespace torvane::archive {

// '/' becomes '\' and every byte in A–Z is lowered, second bytes of double-byte characters too,
// exactly as the archives were written.
std::string normaliseName(std::string_view name);

// The folder and file parts of a name ('\' or '/' between them, never inside a double-byte
// character).
std::vector<std::string> nameParts(std::string_view name);
std::string lastNamePart(std::string_view name);
// True when the name ends in a separator (not in the second byte of a double-byte character).
bool endsWithSeparator(std::string_view name);

// True for names that stay inside the folder they are extracted to: relative, no "." or ".."
// part, no device name (con, nul, com1, …), no control characters, no drive letter.
bool isSafeEntryName(std::string_view name);

}  // namespace torvane::archive
