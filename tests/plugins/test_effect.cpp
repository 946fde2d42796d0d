// An effect plug-in for the tests: writes what it was called with to "effect_call.txt" in the
// current folder and, when its parameters are "fill WIDTH HEIGHT", fills the whole screen
// buffer of that size with 0x40 so the host's copy afterwards can be told apart. With "forever"
// it never returns, as a plug-in stuck in a loop of its own.

#include "graphics/effect_plugin.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

extern "C" void Effect(void* windowContext, void* screenContext, void* sceneContext, uint8_t* screenPixels,
                       uint8_t* scenePixels, TorvEffectRect rect, const char* parameters, int32_t duration) {
  if (std::FILE* record = std::fopen("effect_call.txt", "w")) {
    bool distinctContexts = windowContext && screenContext && sceneContext && windowContext != screenContext &&
                            screenContext != sceneContext;
    std::fprintf(record, "%s|%d|%d,%d,%d,%d|%d,%d,%d|%d\n", parameters, duration, rect.left, rect.top, rect.right,
                 rect.bottom, scenePixels[0], scenePixels[1], scenePixels[2], distinctContexts ? 1 : 0);
    std::fclose(record);
  }
  if (std::strcmp(parameters, "forever") == 0)
    for (;;) pause();
  int width = 0, height = 0;
  if (std::sscanf(parameters, "fill %d %d", &width, &height) == 2 && width > 0 && height > 0) {
    int stride = (width * 3 + 3) / 4 * 4;
    std::memset(screenPixels, 0x40, static_cast<size_t>(stride) * height);
  }
}
