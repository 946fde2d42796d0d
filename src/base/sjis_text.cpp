#include "base/sjis_text.h"

#include "base/cp932.h"

namespace torvane::base {

std::string truncateSjis(const std::string& text, size_t capacity) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = sjisCharacterLength(text, end);
    if (end + width > capacity) break;
    end += width;
  }
  return text.substr(0, end);
}

bool isAllFullWidth(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += 2)
    if (!isSjisLeadByte(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lowered;
}

std::string lowerExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : lowerAscii(name.substr(dot + 1));
}

}  // namespace torvane::base
