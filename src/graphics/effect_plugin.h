#pragma once
// The entry point of a transition-effect plug-in, as plug-ins declare it. The three drawing
// contexts are opaque handles of the host (the window, the screen and the scene); the two pixel
// buffers are the screen's and the scene's rows, bottom-up 24-bit BGR with 4-byte aligned rows,
// of the game's screen size. The plug-in animates the change inside the rectangle and returns;
// the host then shows the scene there.

#include <cstdint>

extern "C" {

// Left, top, right, bottom; right and bottom included.
struct TorvEffectRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

typedef void (*TorvEffectEntry)(void* windowContext, void* screenContext, void* sceneContext,
                                uint8_t* screenPixels, uint8_t* scenePixels, TorvEffectRect rect,
                                const char* parameters, int32_t durationMilliseconds);
}
