#pragma once
// Games run in-process for the text display tests: the waits the player answered, and the
// screen, the page's text layers and the log afterwards.

#include "platform/headless/headless_platform.h"
#include "support/in_process.h"
#include "support/png_image.h"
#include "support/script_cases.h"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace torvane::testing {

// A headless platform that counts the left clicks it delivered while the engine waited for the
// player: with input made of `wait click` lines, the number of waits the display ran.
class CountingPlatform : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void pollMessages(platform::MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) override;
  int answeredClicks() const { return answeredClicks_; }

 private:
  int answeredClicks_ = 0;
};

// A screen rectangle: left, top, width, height.
struct Area {
  int left = 0, top = 0, width = 0, height = 0;
};

struct TextRunOptions {
  std::string define;
  std::string input;  // headless input script
  // The script written as UTF-8 with the byte-order mark instead of Shift-JIS.
  bool utf8 = false;
  // Runs after the start-of-game reset, right before *start.
  std::function<void(Engine&)> beforeStart;
};

// Test cases print as their name.
template <typename Case>
concept NamedCase = requires(const Case& test) { test.name; };

// Runs `body` from *start to its end (or its error).
class TextRun {
 public:
  explicit TextRun(const std::string& body, const TextRunOptions& options = {});

  Engine& engine() { return *run_.engine; }
  const InProcessRun& run() const { return run_; }
  // The error message as UTF-8, or empty.
  std::string error() const;
  int answeredClicks() const { return platform_->answeredClicks(); }
  // The page being written, as UTF-8.
  std::string currentLog() const;

  Rgb screen(int x, int y) const;
  Rgb layerColour(int x, int y) const;
  uint8_t coverage(int x, int y) const;
  // The sum of the coverage inside the area.
  long coverageIn(const Area& area) const;
  // The leftmost and topmost pixel with coverage inside the area, or (-1, -1).
  std::array<int, 2> firstCovered(const Area& area) const;

 private:
  GameFolder game_;
  CountingPlatform* platform_ = nullptr;
  InProcessRun run_;
};

}  // namespace torvane::testing
