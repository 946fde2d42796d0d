#pragma once
// Reading and writing a whole outside file in one go, for the readers that decode it from memory
// and the writers that build it there.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::base {

// The file's bytes; nothing when it cannot be opened or read, or is not a regular file (a
// folder, a device, a pipe). `failure`, when given, then says why: "cannot read PATH: is a
// folder", "cannot read PATH: No such file or directory", ...
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::string* failure = nullptr);

// What a write does when its path names something that is not a regular file.
enum class NonRegular {
  WriteInPlace,  // an output the user named on the command line (/dev/stdout, a pipe)
  Refuse,        // a file the program keeps: a pipe there would block the run for ever
};

// Writes through a temporary file in the same folder, flushed to the disk and renamed over any
// old one: a crash, a kill or a full disk leaves the old file or the new one, never a mix. A
// folder is always refused. Gives an error text ("cannot write PATH: REASON"), empty on success.
std::string writeFileBytes(const std::filesystem::path& path, const void* bytes, size_t size,
                           NonRegular nonRegular = NonRegular::WriteInPlace);
std::string writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                           NonRegular nonRegular = NonRegular::WriteInPlace);
std::string writeFileBytes(const std::filesystem::path& path, const std::string& bytes,
                           NonRegular nonRegular = NonRegular::WriteInPlace);

// A file written whole beside its place (NAME.tmpPID) and not yet renamed over it, so that
// several files can replace their old ones together once every one of them was written. The
// temporary file is removed unless committed. A place that holds anything but a regular file is
// refused.
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, const void* bytes, size_t size);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Why the bytes could not be written ("cannot write PATH: REASON"); empty when they were.
  const std::string& failure() const { return failure_; }
  // Renames the written file over the old one; an error text, empty on success.
  std::string commit();

 private:
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::string failure_;
  bool pending_ = false;
};

// Removes the temporary files (NAME.tmpPID) that writers killed in the middle of a write left
// in the folder, for the names `owned` accepts. Only those of processes that no longer exist:
// a write under way in a running process is never touched.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& owned);

}  // namespace torvane::base
