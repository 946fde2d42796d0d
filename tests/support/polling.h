#pragma once
// Waiting for what another process or thread does: a bounded poll that ends as soon as it
// happens, never a fixed sleep that hopes it has.

#include <chrono>
#include <functional>

namespace torvane::testing {

// Whether `done` comes true within `limit`; it is asked again every millisecond.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace torvane::testing
