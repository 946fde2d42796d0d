#include "archive/entry_name.h"

#include "base/cp932.h"
#include "base/sjis_text.h"

#include <array>

namespace torvane::archive {
namespace {

// Windows opens a device for these names whatever extension follows.
bool isDeviceName(std::string_view part) {
  static constexpr std::array<std::string_view, 4> kDevices{"con", "prn", "aux", "nul"};
  std::string stem = base::lowerAscii(part.substr(0, part.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (std::string_view device : kDevices)
    if (stem == device) return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
         stem[3] <= '9';
}

bool isSafePart(std::string_view part) {
  if (part == "." || part == ".." || isDeviceName(part)) return false;
  for (unsigned char byte : part)
    if (byte < 0x20 || byte == ':') return false;
  return true;
}

// Parts between separators, empty ones included (so there is always one).
std::vector<std::string> splitKeepingEmpty(std::string_view name) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(name[i]);
    // The second byte of a double-byte character may be 0x5C without being a separator.
    if (byte >= 0x80 && base::characterLength(name, i) > 1) {
      const size_t length = base::characterLength(name, i);
      parts.back() += name.substr(i, length);
      i += length - 1;
    } else if (byte == '\\' || byte == '/') {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(byte);
    }
  }
  return parts;
}

}  // namespace

std::string normaliseName(std::string_view name) {
  std::string normalised = base::lowerAscii(name);
  for (char& c : normalised)
    if (c == '/') c = '\\';
  return normalised;
}

std::vector<std::string> nameParts(std::string_view name) {
  std::vector<std::string> parts;
  for (std::string& part : splitKeepingEmpty(name))
    if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string lastNamePart(std::string_view name) {
  std::vector<std::string> parts = nameParts(name);
  return parts.empty() ? std::string() : parts.back();
}

bool endsWithSeparator(std::string_view name) {
  std::vector<std::string> parts = splitKeepingEmpty(name);
  return parts.size() > 1 && parts.back().empty();
}

bool isSafeEntryName(std::string_view name) {
  std::vector<std::string> parts = splitKeepingEmpty(name);
  // An empty first part is an absolute name; an empty last one names a folder.
  if (parts.front().empty() || parts.back().empty()) return false;
  for (const std::string& part : parts)
    if (!isSafePart(part)) return false;
  return true;
}

}  // namespace torvane::archive
