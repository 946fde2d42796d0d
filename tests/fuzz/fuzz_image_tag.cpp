// Image tags: any specification parses or is refused with a script error, never read past.

#include "graphics/image_tag.h"
#include "script/error.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    torvane::graphics::parseImageTag(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const torvane::script::ScriptError&) {
  }
  return 0;
}
