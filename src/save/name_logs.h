#pragma once
// The file log and the label log: which images were shown and which labels were reached.
// Kept in memory for the run; written to Torvflog.dat and Torvllog.dat once their switches are on.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace torvane::save {

inline constexpr size_t kNameLogCapacity = 10000;
inline constexpr size_t kNameLogEntryCapacity = 511;

// Names compare in upper case with '/' written as '\'.
std::string normaliseLoggedFileName(const std::string& name);

class NameLog {
 public:
  // Adds the normalised name unless it is there; a full log adds nothing more.
  void add(const std::string& name);
  bool contains(const std::string& name) const { return index_.count(normaliseLoggedFileName(name)) != 0; }
  void clear();
  const std::vector<std::string>& entries() const { return entries_; }

  // The file: the count in decimal and a line feed, then every entry between double quotes,
  // its bytes masked so the names are not plain text.
  std::vector<uint8_t> fileBytes() const;
  // Replaces the entries with those of a file; a damaged file gives the entries before the damage.
  void readFile(std::span<const uint8_t> bytes);

 private:
  std::vector<std::string> entries_;
  std::unordered_set<std::string> index_;
  std::string lastAdded_;  // as given, known to be in the log
};

struct NameLogs {
  NameLog files;
  NameLog labels;
};

}  // namespace torvane::save
