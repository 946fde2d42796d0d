#include "base/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string writeFileBytes(const std::filesystem::path& path, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) return "cannot write " + path.string() + ": is a folder";
    return writeInPlace(path, bytes, size);
  }
  std::filesystem::path temporary = path;
  temporary += ".tmp" + std::to_string(::getpid());
  // A leftover of a run that died is replaced; whatever else holds the name is never written through.
  ::unlink(temporary.c_str());
  Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) return cannotWrite(path, errno);
  int error = writeAll(out.get(), bytes, size);
  // On the disk before the rename, so a crash leaves the old file or the new one, never a mix.
  if (!error && ::fsync(out.get()) != 0) error = errno;
  if (int closeError = out.close(); !error) error = closeError;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return cannotWrite(path, error);
  }
  syncFolder(path.parent_path());
  return {};
}

std::string writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return writeFileBytes(path, bytes.data(), bytes.size());
}

std::string writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  return writeFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace torvane::base
