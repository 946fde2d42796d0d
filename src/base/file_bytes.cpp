#include "base/file_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace torvane::base {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  // Closing can report a write that failed late (a full disk over NFS); gives errno or 0.
  int close() {
    int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

std::string whyNotRegular(mode_t mode) { return S_ISDIR(mode) ? "is a folder" : "is not a regular file"; }

// Gives errno, 0 when everything was written.
int writeAll(int descriptor, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

std::string cannotWrite(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

std::string writeInPlace(const std::filesystem::path& path, const uint8_t* bytes, size_t size) {
  Descriptor out(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (out.get() < 0) return cannotWrite(path, errno);
  if (int error = writeAll(out.get(), bytes, size)) return cannotWrite(path, error);
  if (int error = out.close()) return cannotWrite(path, error);
  return {};
}

// The rename is only durable once the folder's entry is on the disk too.
void syncFolder(const std::filesystem::path& folder) {
  Descriptor entry(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entry.get() >= 0) ::fsync(entry.get());
}

// The name this process writes a file through: NAME.tmpPID.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".tmp" + std::to_string(::getpid());
  return temporary;
}

// The process a temporary file's suffix names: exactly the digits a writer puts there, so
// no other name is ever taken for one of ours.
std::optional<pid_t> writerOf(std::string_view digits) {
  pid_t pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  if (std::to_string(pid) != digits) return std::nullopt;
  return pid;
}

// A process of another user still counts: kill refuses it with EPERM.
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::string* failure) {
  auto fail = [&](const std::string& reason) -> std::optional<std::vector<uint8_t>> {
    if (failure) *failure = "cannot read " + path.string() + ": " + reason;
    return std::nullopt;
  };
  // Not blocking, so that a pipe is refused rather than waited on.
  Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return fail(std::strerror(errno));
  struct stat status {};
  if (::fstat(in.get(), &status) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return fail(whyNotRegular(status.st_mode));
  std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size));
  size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(in.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::strerror(errno));
    if (got == 0) break;  // the file shrank meanwhile
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

StagedFile::StagedFile(std::filesystem::path path, const void* data, size_t size)
    : path_(std::move(path)), temporary_(temporaryPathFor(path_)) {
  struct stat existing {};
  if (::stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    failure_ = "cannot write " + path_.string() + ": " + whyNotRegular(existing.st_mode);
    return;
  }
  // A leftover of a run that died is replaced; whatever else holds the name is never written through.
  ::unlink(temporary_.c_str());
  Descriptor out(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    failure_ = cannotWrite(path_, errno);
    return;
  }
  pending_ = true;
  int error = writeAll(out.get(), static_cast<const uint8_t*>(data), size);
  // On the disk before the rename, so a crash leaves the old file or the new one, never a mix.
  if (!error && ::fsync(out.get()) != 0) error = errno;
  if (int closeError = out.close(); !error) error = closeError;
  if (error) failure_ = cannotWrite(path_, error);
}

StagedFile::~StagedFile() {
  if (pending_) ::unlink(temporary_.c_str());
}

std::string StagedFile::commit() {
  if (!failure_.empty()) return failure_;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return cannotWrite(path_, errno);
  pending_ = false;
  syncFolder(path_.parent_path());
  return {};
}

std::string writeFileBytes(const std::filesystem::path& path, const void* data, size_t size, NonRegular nonRegular) {
  struct stat existing {};
  if (nonRegular == NonRegular::WriteInPlace && ::stat(path.c_str(), &existing) == 0 &&
      !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
    return writeInPlace(path, static_cast<const uint8_t*>(data), size);
  StagedFile staged(path, data, size);
  return staged.commit();
}

std::string writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, NonRegular nonRegular) {
  return writeFileBytes(path, bytes.data(), bytes.size(), nonRegular);
}

std::string writeFileBytes(const std::filesystem::path& path, const std::string& bytes, NonRegular nonRegular) {
  return writeFileBytes(path, bytes.data(), bytes.size(), nonRegular);
}

void removeStaleTemporaries(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& owned) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const size_t mark = name.rfind(".tmp");
    if (mark == std::string::npos || !owned(std::string_view(name).substr(0, mark))) continue;
    std::optional<pid_t> writer = writerOf(std::string_view(name).substr(mark + 4));
    if (writer && !processExists(*writer)) ::unlink(it->path().c_str());
  }
}

}  // namespace torvane::base
