#pragma once
// The file log and the label log: which images were shown and which labels were reached.
// Kept in memory here; they persist between runs once their switches are on.

#include <set>
#include <string>

namespace torvane::save {

class NameLog {
 public:
  // A loop jumps to the same label over and over: the last name added is looked at first. It
  // is always in the log while the log is not empty.
  void add(const std::string& name) {
    if (!names_.empty() && name == lastAdded_) return;
    names_.insert(name);
    lastAdded_ = name;
  }
  bool contains(const std::string& name) const { return names_.count(name) != 0; }
  void clear() { names_.clear(); }
  const std::set<std::string>& names() const { return names_; }

 private:
  std::set<std::string> names_;
  std::string lastAdded_;
};

// File names compare in upper case with '/' written as '\'.
std::string normaliseLoggedFileName(const std::string& name);

struct NameLogs {
  NameLog files;   // stored normalised
  NameLog labels;  // lower case, without '*'
};

}  // namespace torvane::save
