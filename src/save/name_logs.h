#pragma once
// The file log and the label log: which images were shown and which labels were reached.
// Kept in memory here; they persist between runs once their switches are on.

#include <set>
#include <string>

namespace torvane::save {

class NameLog {
 public:
  void add(const std::string& name) { names_.insert(name); }
  bool contains(const std::string& name) const { return names_.count(name) != 0; }
  void clear() { names_.clear(); }
  const std::set<std::string>& names() const { return names_; }

 private:
  std::set<std::string> names_;
};

// File names compare in upper case with '/' written as '\'.
std::string normaliseLoggedFileName(const std::string& name);

struct NameLogs {
  NameLog files;   // stored normalised
  NameLog labels;  // lower case, without '*'
};

}  // namespace torvane::save
