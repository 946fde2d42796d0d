// INI text from games and from the user's registry file: any bytes, both encodings.

#include "base/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line names the section and the key looked up; the rest is the file.
  size_t newline = bytes.find('\n');
  std::string_view query = bytes.substr(0, newline);
  std::string_view text = newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);
  size_t split = query.find('=');
  std::string_view section = query.substr(0, split);
  std::string_view key = split == std::string_view::npos ? std::string_view() : query.substr(split + 1);
  for (auto encoding : {torvane::base::TextEncoding::ShiftJis, torvane::base::TextEncoding::Utf8})
    torvane::base::findIniValue(text, section, key, encoding);
  return 0;
}
