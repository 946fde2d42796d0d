#include "host/process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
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
  if (runtime && *runtime && fs::is_directory(runtime, error)) return runtime;
  return systemTempFolder();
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
  std::string name = "torvane-" + std::to_string(getuid()) + "-" + std::to_string(hashOf(canonical.string())) + ".lock";
  fs::path lockPath = lockFolder() / name;
  int descriptor = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return InstanceLock(-1);  // no lock to be had: run unguarded rather than not at all
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return std::nullopt;
  }
  return InstanceLock(descriptor);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  if (descriptor_ < 0) return;
  flock(descriptor_, LOCK_UN);
  close(descriptor_);
  descriptor_ = -1;
}

TempFolder::TempFolder() {
  std::string pattern = (systemTempFolder() / "torvane-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a temporary folder under " + systemTempFolder().string());
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
}

}  // namespace torvane::host
