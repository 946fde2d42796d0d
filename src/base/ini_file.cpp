/*
 * Looks up one value in INI text by reading it line by line until the key turns up in the wanted
 * section. Lines are cut as views into the text, and only the result is copied. The encoding
 * decides how far each step goes, so that the second byte of a Shift-JIS pair is not mistaken for
 * a bracket or a letter. The file variant checks kind and size, loads everything and hands it to
 * the same search.
 */
#include "base/ini_file.h"

#include "base/cp932.h"
#include "base/file_bytes.h"


namespace torvane::base {
namespace {

constexpr std::uintmax_t kMaxIniFileSize = 16 * 1024 * 1024;

std::string_view trimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

size_t characterWidth(std::string_view text, size_t at, TextEncoding encoding) {
  bool lead = isSjisLeadByte(static_cast<unsigned char>(text[at]));
  if (encoding == TextEncoding::ShiftJis && lead && at + 1 < text.size()) return 2;
  return 1;  // UTF-8 sequences hold no ASCII bytes, so byte by byte is safe there
}

// With Shift-JIS, the pair 83 5D is stepped over whole, although its second byte equals ']'.
size_t findCharacter(std::string_view text, char wanted, TextEncoding encoding) {
  for (size_t at = 0; at < text.size(); at += characterWidth(text, at, encoding))
    if (text[at] == wanted) return at;
  return std::string_view::npos;
}

// Pairs must match exactly, since folding case in a second byte would make 83 41 and 83 61, two
// different characters, equal. The length check keeps `b` in range at every position taken from
// `a`.
bool sameName(std::string_view a, std::string_view b, TextEncoding encoding) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size();) {
    size_t width = characterWidth(a, at, encoding);
    if (width == 2) {
      if (a.substr(at, 2) != b.substr(at, 2)) return false;
    } else {
      unsigned char x = static_cast<unsigned char>(a[at]), y = static_cast<unsigned char>(b[at]);
      if (x >= 'A' && x <= 'Z') x += 32;
      if (y >= 'A' && y <= 'Z') y += 32;
      if (x != y) return false;
    }
    at += width;
  }
  return true;
}

// Strips one matching pair of quotes, which lets a value keep blanks at its ends. A lone quote or
// two different ones stay.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::optional<std::string> findIniValue(std::string_view text, std::string_view section, std::string_view key,
                                        TextEncoding encoding) {
  bool inSection = false;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline is still handled: it is taken whole and the remaining text
    // becomes empty.
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimBlanks(line);
    // A ';' starts a comment only at the beginning of a line; after a value it belongs to the
    // value.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Only the first section of a name counts, as the profile functions read it.
      if (inSection) return std::nullopt;
      std::string_view name = line.substr(1);
      // Without a ']' the rest of the line is the name; text after the bracket is ignored.
      name = trimBlanks(name.substr(0, findCharacter(name, ']', encoding)));
      inSection = sameName(name, section, encoding);
      continue;
    }
    if (!inSection) continue;
    size_t equals = findCharacter(line, '=', encoding);
    std::string_view name = trimBlanks(line.substr(0, equals));
    if (!sameName(name, key, encoding)) continue;
    // A key with no '=' exists but is empty, unlike a missing key, which gives nothing. Returning
    // here also keeps npos + 1 from wrapping to 0 below and giving back the whole line.
    if (equals == std::string_view::npos) return std::string();
    return std::string(unquoted(trimBlanks(line.substr(equals + 1))));
  }
  return std::nullopt;
}

std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, TextEncoding encoding) {
  std::error_code error;
  // If the size cannot be read, file_size gives the largest value, which fails the limit as well.
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kMaxIniFileSize)
    return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = readFileBytes(file);
  if (!bytes) return std::nullopt;
  // The temporary string lives until the call returns, and the result owns its bytes, so no view
  // outlives the text.
  return findIniValue(std::string(bytes->begin(), bytes->end()), section, key, encoding);
}

}  // namespace torvane::base
