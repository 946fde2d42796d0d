#include "host/process.h"

#include "platform/stop_signals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace torvane::host {
namespace fs = std::filesystem;

namespace {

fs::path systemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
}

fs::path lockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime && *runtime == '/' && fs::is_directory(runtime, error)) return fs::path(runtime) / "torvane";
  return systemTempFolder() / ("torvane-" + std::to_string(getuid()));
}

[[noreturn]] void lockFailure(const fs::path& path, const std::string& reason) {
  throw std::runtime_error("cannot lock the game: " + path.string() + " " + reason);
}

std::string openFailure(int error) {
  return error == ELOOP ? "is a symbolic link" : std::string("cannot be opened: ") + std::strerror(error);
}

// A folder in a place all users share (the temporary folder) could be made by anyone: it is
// used only when it is this user's own, and nobody else can put files into it.
int openPrivateFolder(const fs::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    lockFailure(folder, std::string("cannot be made: ") + std::strerror(errno));
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    struct stat named {};
    const int error = errno;
    lockFailure(folder, lstat(folder.c_str(), &named) == 0 && S_ISLNK(named.st_mode) ? "is a symbolic link"
                        : error == ENOTDIR ? "is not a folder" : openFailure(error));
  }
  struct stat status {};
  std::string problem;
  if (fstat(descriptor, &status) != 0) problem = std::string("cannot be examined: ") + std::strerror(errno);
  else if (status.st_uid != getuid()) problem = "belongs to another user";
  else if ((status.st_mode & 077) != 0) problem = "is open to other users (it must have mode 0700)";
  if (!problem.empty()) {
    close(descriptor);
    lockFailure(folder, problem);
  }
  return descriptor;
}

// Whether `name` in the folder is still the file open as `descriptor`: a copy that held the lock
// removes its file when it ends, and a new one may have been made in its place.
bool namesFile(int folderDescriptor, const std::string& name, int descriptor) {
  struct stat named {}, opened {};
  return fstatat(folderDescriptor, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(descriptor, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// FNV-1a, so that the lock name is short and fixed for a folder.
uint64_t hashOf(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char byte : text) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::acquire(const fs::path& gameFolder) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(gameFolder, error);
  if (error) canonical = fs::absolute(gameFolder);
  const fs::path folder = lockFolder();
  const std::string name = "game-" + std::to_string(hashOf(canonical.string())) + ".lock";
  const int folderDescriptor = openPrivateFolder(folder);
  auto fail = [&](const std::string& reason) {
    close(folderDescriptor);
    lockFailure(folder / name, reason);
  };
  // A few rounds at most: each one that misses lost a race with a copy that just ended.
  for (int round = 0; round < 8; ++round) {
    int descriptor = openat(folderDescriptor, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) fail(openFailure(errno));
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid()) {
      close(descriptor);
      fail("is not a file of this user");
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      close(descriptor);
      if (lockError == EWOULDBLOCK) {
        close(folderDescriptor);
        return std::nullopt;
      }
      fail(std::string("cannot be locked: ") + std::strerror(lockError));
    }
    if (namesFile(folderDescriptor, name, descriptor)) {
      platform::removeLockFileAtAbruptEnd(folderDescriptor, name, descriptor);
      return InstanceLock(folderDescriptor, descriptor, name);
    }
    close(descriptor);
  }
  fail("keeps being replaced");
  return std::nullopt;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : folderDescriptor_(other.folderDescriptor_), descriptor_(other.descriptor_), name_(std::move(other.name_)) {
  other.folderDescriptor_ = -1;
  other.descriptor_ = -1;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  if (descriptor_ < 0) return;
  platform::forgetLockFileAtAbruptEnd();
  // Removed while still locked, and only if the name is still this file: a copy that opened it
  // meanwhile finds it gone once it gets the lock, and tries again.
  if (namesFile(folderDescriptor_, name_, descriptor_)) unlinkat(folderDescriptor_, name_.c_str(), 0);
  flock(descriptor_, LOCK_UN);
  close(descriptor_);
  close(folderDescriptor_);
  descriptor_ = -1;
  folderDescriptor_ = -1;
}

TempFolder::TempFolder() {
  std::string pattern = (systemTempFolder() / "torvane-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw std::runtime_error("cannot create a temporary folder under " + systemTempFolder().string() + ": " +
                             std::strerror(errno));
  path_ = buffer.data();
  platform::removeFolderAtAbruptEnd(path_.string());
}

TempFolder::~TempFolder() {
  platform::forgetFolderAtAbruptEnd();
  std::error_code error;
  fs::remove_all(path_, error);
}

}  // namespace torvane::host
