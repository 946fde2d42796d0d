#pragma once
// File names as games written on Windows spell them: '\' separators, any letter case, Shift-JIS.
// Lookups happen inside the game folder (the working folder) unless the name is absolute.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane::base {

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // The file or folder a script name refers to, if it exists. A relative name that climbs out
  // of the game folder with ".." is never found.
  std::optional<std::filesystem::path> find(std::string_view scriptName) const;
  bool exists(std::string_view scriptName) const { return find(scriptName).has_value(); }

  // Where a file of that name is written: an existing file or folder of the name is reused,
  // missing parts are spelled in UTF-8. Empty for a relative name that climbs out of the folder.
  std::filesystem::path pathForWriting(std::string_view scriptName) const;

 private:
  struct Listing {
    std::filesystem::file_time_type modified;
    std::vector<std::string> names;
  };
  std::optional<std::filesystem::path> findChild(const std::filesystem::path& folder,
                                                 std::string_view scriptPart) const;
  const std::vector<std::string>& listing(const std::filesystem::path& folder) const;

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Listing> listings_;  // by the folder's native path
};

// Splits a script file name at '\' and '/' into its non-empty parts.
std::vector<std::string> splitScriptPath(std::string_view scriptName);

// Whether a script name leads out of the folder it is read from: an absolute name, or a relative
// one that climbs above its start with "..".
bool leavesFolder(std::string_view scriptName);

}  // namespace torvane::base
