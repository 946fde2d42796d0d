// The window file a player keeps per game: any bytes, and what a damaged file reads as must
// write back to itself.

#include "host/window_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> problems;
  torvane::host::WindowMemory memory =
      torvane::host::parseWindowMemory(std::string_view(reinterpret_cast<const char*>(data), size), problems);
  std::vector<std::string> again;
  if (!(torvane::host::parseWindowMemory(torvane::host::formatWindowMemory(memory), again) == memory) || !again.empty())
    std::abort();
  return 0;
}
