#pragma once
// Timed waits: they pump messages, never block, and end when a reset is requested.

#include <cstdint>

namespace torvane {
class Engine;
}

namespace torvane::text {

enum class Interruptible { No, Yes };

void timedWait(Engine& engine, uint32_t milliseconds, Interruptible interruptible);

}  // namespace torvane::text
