// trap, lr_trap, r_trap, trap2, lr_trap2, timertrap, and the check the executor makes before
// every statement.

#include "base/cp932.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"
#include "text/click_wait.h"

#include <algorithm>

namespace torvane::text {

using platform::MessageKind;

namespace {

bool isReleaseOrCharacter(const platform::Message& message) {
  return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
}

// A left-button release still waiting in the queue fires the trap too; it is taken out.
bool takeWaitingRelease(Engine& engine) {
  auto& queue = engine.loop.queue;
  auto found = std::find_if(queue.begin(), queue.end(),
                            [](const platform::Message& message) { return message.kind == MessageKind::LeftButtonUp; });
  if (found == queue.end()) return false;
  queue.erase(found);
  return true;
}

void checkTimerTrap(Engine& engine) {
  TimerTrap& trap = engine.waits.timerTrap;
  if (trap.label.empty() || static_cast<int32_t>(engine.platform.milliseconds() - trap.deadline) < 0) return;
  if (trap.state == TrapState::Stopped) trap.state = TrapState::FiredWhileStopped;
  if (trap.state != TrapState::Armed) return;
  std::string label = std::move(trap.label);
  trap.label.clear();
  script::jumpToLabel(engine, label);
}

void checkClickTrap(Engine& engine) {
  ClickTrap& trap = engine.waits.trap;
  const host::HostState& host = engine.host;
  bool onRelease = takeWaitingRelease(engine);
  bool onFlag = host.clickFlag || (engine.script.skipMode && trap.skip) ||
                (host.rightClickFlag && (trap.right || trap.rightOnly));
  if (!onRelease && !onFlag) return;
  if (trap.state == TrapState::Stopped) {
    trap.state = TrapState::FiredWhileStopped;
    engine.host.clearClicks();
    return;
  }
  if (trap.state != TrapState::Armed) return;
  if (onFlag) engine.host.clearClicks();
  std::string label = std::move(trap.label);
  trap.label.clear();
  script::jumpToLabel(engine, label);
}

// The words every trap command takes besides a label.
enum class TrapWord { Off, Stop, Resume };

TrapWord readTrapWord(Engine& engine) {
  std::string word = script::readToken(engine);
  if (word == "off") return TrapWord::Off;
  if (word == "stop") return TrapWord::Stop;
  if (word == "resume") return TrapWord::Resume;
  script::scriptError(base::sjis("trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"),
                      base::sjis("エラー"));
}

bool labelFollows(Engine& engine) {
  unsigned char byte = script::skipBlanks(engine);
  return byte == '*' || byte == '"' || byte == '$';
}

// off, stop and resume on a trap's label and state.
void applyTrapWord(Engine& engine, TrapWord word, std::string& label, TrapState& state) {
  switch (word) {
    case TrapWord::Off:
      label.clear();
      return;
    case TrapWord::Stop:
      state = TrapState::Stopped;
      return;
    case TrapWord::Resume:
      if (state == TrapState::FiredWhileStopped && !label.empty()) {
        std::string target = std::move(label);
        label.clear();
        state = TrapState::Armed;
        script::jumpToLabel(engine, target);
      }
      state = TrapState::Armed;
      return;
  }
}

void readClickTrapArgument(Engine& engine) {
  TextWaitState& waits = engine.waits;
  if (labelFollows(engine)) {
    waits.trap.label = script::readLabel(engine);
    waits.trap.state = TrapState::Armed;
    waits.timerTrap.on = false;
    loop::removePendingMessages(engine, isReleaseOrCharacter);
    return;
  }
  applyTrapWord(engine, readTrapWord(engine), waits.trap.label, waits.trap.state);
}

struct TrapSwitches {
  bool right = false;
  bool skip = false;
  bool rightOnly = false;
};

void setSwitches(Engine& engine, TrapSwitches switches) {
  ClickTrap& trap = engine.waits.trap;
  trap.right = switches.right;
  trap.skip = switches.skip;
  trap.rightOnly = switches.rightOnly;
}

void trapCommand(Engine& engine) {
  setSwitches(engine, {});
  readClickTrapArgument(engine);
}

void lrTrapCommand(Engine& engine) {
  ClickTrap& trap = engine.waits.trap;
  setSwitches(engine, {.right = true, .skip = trap.skip});
  readClickTrapArgument(engine);
}

void rTrapCommand(Engine& engine) {
  ClickTrap& trap = engine.waits.trap;
  setSwitches(engine, {.skip = trap.skip, .rightOnly = true});
  readClickTrapArgument(engine);
}

void trap2Command(Engine& engine) {
  ClickTrap& trap = engine.waits.trap;
  setSwitches(engine, {.right = trap.right, .skip = true, .rightOnly = trap.rightOnly});
  readClickTrapArgument(engine);
}

void lrTrap2Command(Engine& engine) {
  setSwitches(engine, {.right = true, .skip = true});
  readClickTrapArgument(engine);
}

void timertrapCommand(Engine& engine) {
  TimerTrap& trap = engine.waits.timerTrap;
  if (!labelFollows(engine)) {
    applyTrapWord(engine, readTrapWord(engine), trap.label, trap.state);
    return;
  }
  trap.label = script::readLabel(engine);
  script::expectComma(engine);
  int milliseconds = script::readNumExpr(engine);
  trap.on = true;
  trap.state = TrapState::Armed;
  trap.deadline = engine.platform.milliseconds() + static_cast<uint32_t>(milliseconds);
}

constexpr script::CommandRow kRows[] = {
    {"lr_trap", lrTrapCommand},       // a left or right click jumps to the label
    {"lr_trap2", lrTrap2Command},     // a left or right click, or skip mode, jumps to the label
    {"r_trap", rTrapCommand},         // a click of either button jumps to the label
    {"timertrap", timertrapCommand},  // after so many milliseconds jump to the label
    {"trap", trapCommand},            // a left click jumps to the label
    {"trap2", trap2Command},          // a left click or skip mode jumps to the label
};

}  // namespace

void checkTraps(Engine& engine) {
  if (engine.waits.timerTrap.on) {
    // While the timer trap is on, clicks are not trapped.
    checkTimerTrap(engine);
    return;
  }
  if (!engine.waits.trap.label.empty()) checkClickTrap(engine);
}

}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> trapCommands() { return text::kRows; }
}  // namespace torvane::script
