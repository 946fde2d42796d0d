#pragma once
// What the process holds for a run: the single-instance lock and the private temporary folder.

#include <filesystem>
#include <optional>

namespace torvane::host {

// An flock on a file named after the game folder, in $XDG_RUNTIME_DIR or the temporary folder.
class InstanceLock {
 public:
  // Nothing when another copy of the same game holds the lock.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& gameFolder);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();
  void release();

 private:
  explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// A folder made with mkdtemp, private to the user, removed with its contents at the end.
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
