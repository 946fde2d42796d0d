#pragma once
// The return registers: results of saving and loading, lrclick, textfield and plug-ins, read by
// getret. Plug-ins receive pointers to both, so the string is a fixed 256-byte buffer.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace torvane::script {

struct ReturnRegisters {
  static constexpr size_t kStringCapacity = 256;

  int32_t ret_value = 0;
  char ret_string[kStringCapacity] = {};

  std::string string() const { return std::string(ret_string, strnlen(ret_string, kStringCapacity)); }
  // Keeps at most 255 bytes and the terminating NUL.
  void setString(std::string_view text) {
    const std::string_view kept = text.substr(0, kStringCapacity - 1);
    std::memcpy(ret_string, kept.data(), kept.size());
    ret_string[kept.size()] = '\0';
  }
};

}  // namespace torvane::script
