#include "save/name_logs.h"

#include "base/cp932.h"
#include "base/sjis_text.h"

#include <algorithm>

namespace torvane::save {

namespace {

// No name holds a NUL or a double quote (neither can be part of a file or label name), and this
// mask turns only those two into each other, so a masked byte is never either of them.
constexpr uint8_t kNameMask = 0x22;

std::string masked(std::string_view text) {
  std::string out(text);
  for (char& byte : out) byte = static_cast<char>(static_cast<uint8_t>(byte) ^ kNameMask);
  return out;
}

}  // namespace

std::string normaliseLoggedFileName(const std::string& name) {
  std::string normalised = name;
  for (size_t i = 0; i < normalised.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(normalised[i]);
    if (byte >= 0x80) {
      i += base::characterLength(normalised, i) - 1;  // the other bytes of a character are not letters
    } else if (byte >= 'a' && byte <= 'z') {
      normalised[i] = static_cast<char>(byte - 32);
    } else if (byte == '/') {
      normalised[i] = '\\';
    }
  }
  return normalised;
}

void NameLog::add(const std::string& name) {
  // A loop jumps to the same label over and over: the last name is looked at first.
  if (!lastAdded_.empty() && name == lastAdded_) return;
  if (entries_.size() >= kNameLogCapacity || name.find('"') != std::string::npos) return;
  std::string entry = base::truncateSjis(normaliseLoggedFileName(name), kNameLogEntryCapacity);
  if (index_.insert(entry).second) entries_.push_back(std::move(entry));
  lastAdded_ = name;
}

void NameLog::clear() {
  entries_.clear();
  index_.clear();
  lastAdded_.clear();
}

std::vector<uint8_t> NameLog::fileBytes() const {
  std::string text = std::to_string(entries_.size()) + "\n";
  for (const std::string& entry : entries_) text += '"' + masked(entry) + '"';
  return std::vector<uint8_t>(text.begin(), text.end());
}

void NameLog::readFile(std::span<const uint8_t> bytes) {
  clear();
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return;
  size_t count = 0;
  for (char digit : text.substr(0, newline)) {
    if (digit < '0' || digit > '9') break;
    count = std::min<size_t>(count * 10 + static_cast<size_t>(digit - '0'), kNameLogCapacity);
  }
  size_t at = newline + 1;
  while (entries_.size() < count && at < text.size() && text[at] == '"') {
    size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) return;
    // An entry too long for the log is cut, as adding it would cut it.
    add(masked(text.substr(at + 1, close - at - 1)));
    at = close + 1;
  }
}

}  // namespace torvane::save
