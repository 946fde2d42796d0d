/*
 * Runs a script in-process to its end and lets a test look at what it left behind. The constructor
 * does the whole run: it writes the script, prepares an engine on a counting platform, resets the
 * game, executes it, and turns the exceptions that stop a run into a status and an error. The
 * other methods read the screen, the text layers and the log of the engine kept in the run, so
 * they show the state at the moment the script stopped.
 */
#include "support/text_runs.h"

#include "base/cp932.h"
#include "script/executor.h"

#include <algorithm>

namespace torvane::testing {

void CountingPlatform::pollMessages(platform::MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) {
  const size_t before = queue.size();
  HeadlessPlatform::pollMessages(queue, playerWaiting, waitEndsByItself);
  if (!playerWaiting) return;
  // Messages already queued belong to earlier polls, so the count starts at the old size; taking
  // the smaller size keeps the start inside the queue if the call shortened it.
  answeredClicks_ += static_cast<int>(std::count_if(queue.begin() + static_cast<long>(std::min(before, queue.size())),
                                                    queue.end(), [](const platform::Message& message) {
                                                      // A click is a press and a release; counting the
                                                      // release alone makes it one.
                                                      return message.kind == platform::MessageKind::LeftButtonUp;
                                                    }));
}

TextRun::TextRun(const std::string& body, const TextRunOptions& options) {
  if (options.utf8) game_.writeBytes("0.txt", "\xEF\xBB\xBF" + gameScript(body, options.define));
  else game_.writeScript("0.txt", gameScript(body, options.define));
  auto platform =
      std::make_unique<CountingPlatform>(platform::parseInputScript(options.input), platform::TimeLimit(600000));
  // The plain pointer is taken before the move, which leaves the unique_ptr empty.
  platform_ = platform.get();
  run_ = prepareInProcess(game_, std::move(platform));
  if (run_.error) return;
  try {
    script::resetGame(*run_.engine);
    if (options.beforeStart) options.beforeStart(*run_.engine);
    script::runExecutor(*run_.engine, script::Phase::Game);
  } catch (const base::ProgramExit& exit) {
    run_.status = exit.status;
  } catch (const script::ScriptError& error) {
    run_.status = base::ExitStatus::ScriptError;
    run_.error = error;
  }
}

std::string TextRun::error() const { return run_.error ? base::scriptToUtf8(run_.error->message) : std::string(); }

std::string TextRun::currentLog() const { return base::scriptToUtf8(run_.engine->log.current); }

namespace {

Rgb pixelOf(const graphics::Surface& surface, int x, int y) {
  // Pixels are three bytes each, stored blue first, so the order is turned round for Rgb.
  const uint8_t* pixel = surface.rowFromTop(y) + x * 3;
  return {pixel[2], pixel[1], pixel[0]};
}

}  // namespace

Rgb TextRun::screen(int x, int y) const { return pixelOf(run_.engine->screenSurface, x, y); }

Rgb TextRun::layerColour(int x, int y) const { return pixelOf(run_.engine->text.layers.colour, x, y); }

// Outside the layer there is nothing drawn.
uint8_t TextRun::coverage(int x, int y) const {
  const text::TextCoverage& coverage = run_.engine->text.layers.coverage;
  if (x < 0 || y < 0 || x >= coverage.width || y >= coverage.height) return 0;
  return coverage.rowFromTop(y)[x];
}

long TextRun::coverageIn(const Area& area) const {
  long sum = 0;
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x) sum += coverage(x, y);
  return sum;
}

std::array<int, 2> TextRun::firstCovered(const Area& area) const {
  int left = -1, top = -1;
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x)
      if (coverage(x, y) != 0) {
        // The two values may come from different pixels: coverage at (5, 1) and (3, 2) gives {3,
        // 1}. Rows run downwards, so the first hit fixes the top, while the left is compared in
        // every row.
        if (left == -1 || x < left) left = x;
        if (top == -1) top = y;
      }
  return {left, top};
}

}  // namespace torvane::testing
