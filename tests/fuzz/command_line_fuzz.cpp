// Command lines a script builds for winexec: any bytes.

#include "base/command_line.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  torvane::base::splitCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
