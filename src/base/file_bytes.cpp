#include "base/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace torvane::base {

std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, std::string* failure) {
  auto fail = [&](const std::string& reason) -> std::optional<std::vector<uint8_t>> {
    if (failure) *failure = "cannot read " + path.string() + ": " + reason;
    return std::nullopt;
  };
  auto lastError = [](const char* otherwise) { return errno != 0 ? std::strerror(errno) : otherwise; };
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return fail(error.message());
  if (std::filesystem::is_directory(status)) return fail("is a folder");
  if (!std::filesystem::is_regular_file(status)) return fail("is not a regular file");
  errno = 0;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return fail(lastError("cannot be opened"));
  std::streamoff size = in.tellg();
  if (size < 0) return fail(lastError("cannot be measured"));
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (in.bad()) return fail(lastError("read error"));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace torvane::base
