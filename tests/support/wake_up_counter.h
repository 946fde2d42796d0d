#pragma once
// A headless platform that counts the sleeps of the waits (the times a real window would wake
// up) and notes when the pointer was last hidden.

#include "platform/headless/headless_platform.h"

#include <cstdint>
#include <optional>

namespace torvane::testing {

class WakeUpCounter : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void sleep(uint32_t milliseconds) override {
    ++wakeUps;
    HeadlessPlatform::sleep(milliseconds);
  }
  void waitForInput(uint32_t milliseconds) override {
    ++wakeUps;
    HeadlessPlatform::sleep(milliseconds);
  }
  void hidePointerUntilMoved() override {
    hiddenAt = milliseconds();
    HeadlessPlatform::hidePointerUntilMoved();
  }
  int wakeUps = 0;
  std::optional<uint32_t> hiddenAt;
};

}  // namespace torvane::testing
