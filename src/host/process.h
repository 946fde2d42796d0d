#pragma once
// What the process holds for a run: the single-instance lock and the private temporary folder.

#include <filesystem>
#include <optional>
#include <string>

namespace torvane::host {

// An flock on a file named after the game folder, in a folder private to the user:
// $XDG_RUNTIME_DIR/torvane/, else $TMPDIR/torvane-UID/ (made 0700, refused unless it is the
// user's own folder, not a link, and closed to others). The file is removed when released.
class InstanceLock {
 public:
  // Nothing when another copy of the same game holds the lock; throws std::runtime_error with
  // the reason when no lock can be had at all.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& gameFolder);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();
  void release();

 private:
  InstanceLock(int folderDescriptor, int descriptor, std::string name)
      : folderDescriptor_(folderDescriptor), descriptor_(descriptor), name_(std::move(name)) {}
  int folderDescriptor_ = -1;
  int descriptor_ = -1;
  std::string name_;
};

// A folder made with mkdtemp, private to the user, removed with its contents at the end.
// Throws std::runtime_error when it cannot be made.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace torvane::host
