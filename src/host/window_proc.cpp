#include "host/window_proc.h"

#include "access/page_text.h"
#include "access/voicing.h"
#include "base/cp932.h"
#include "base/exit_status.h"
#include "graphics/screen.h"
#include "graphics/window_notice.h"
#include "host/display_mode.h"
#include "engine/engine.h"
#include "host/menu_bar.h"
#include "host/menu_command.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "host/player_comforts.h"
#include "host/quick_keys.h"
#include "movie/playback.h"
#include "script/debug_window.h"
#include "sound/players.h"

#include <utility>

namespace torvane::host {

using platform::MessageKind;

namespace {

// In full screen the menu bar comes onto the window while the pointer is in this top strip.
constexpr int kMenuStripHeight = 20;

void onChar(Engine& engine, const platform::Message& message) {
  engine.script.skipMode = false;
  engine.host.clickX = static_cast<int>(message.character);
  switch (message.character) {
    case 'n':
      loop::postMenuCommand(engine, loop::menu_id::Skip);
      break;
    case 'k':
      loop::postMenuCommand(engine, loop::menu_id::SkipOverRead);
      break;
    case ' ':
    case '\r':
      engine.host.clickFlag = true;
      break;
    case 'd':
      if (engine.script.plainForm) script::openDebugWindow(engine);
      break;
    case 'v':
      access::toggleVoicing(engine);
      break;
    default:
      break;
  }
}

// Whether the click counts (sets its flag).
bool onButtonUp(Engine& engine, const platform::Message& message, bool& flag) {
  // While skipping or in auto mode, a click only ends both modes.
  if (engine.script.autoMode || engine.script.skipMode) {
    engine.script.autoMode = false;
    engine.script.skipMode = false;
    return false;
  }
  flag = true;
  engine.host.clickX = message.x;
  engine.host.clickY = message.y;
  return true;
}

void onMouseMove(Engine& engine, const platform::Message& message) {
  HostState& host = engine.host;
  host.clickX = message.x;
  host.clickY = message.y;
  notePointerMove(engine, message.x, message.y);
  if (host.menuHidden || !host.fullScreen) return;
  bool atTop = message.y < kMenuStripHeight;
  if (atTop == host.menuOffForFullScreen) {
    host.menuOffForFullScreen = !atTop;
    presentScreen(engine);
  }
}

bool isFunctionKeyKeptFromMenu(const Engine& engine, const platform::Message& message) {
  return engine.host.switches.getFunction && message.virtualKey == platform::key::F10;
}

// F12 takes a screenshot, except in games that read the function keys themselves (getfunction).
Handling onKeyDown(Engine& engine, const platform::Message& message) {
  if (isFunctionKeyKeptFromMenu(engine, message)) return Handling::Done;
  if (onQuickKey(engine, message)) return Handling::Done;
  if (message.virtualKey == platform::key::F12 && !engine.host.switches.getFunction) {
    takeScreenshot(engine);
    return Handling::Done;
  }
  if (message.virtualKey == 'C' && engine.platform.isKeyHeld(platform::key::Control)) {
    access::copyPageText(engine);
    return Handling::Done;
  }
  return Handling::Default;
}

Handling onKeyUp(Engine& engine, const platform::Message& message) {
  HostState& host = engine.host;
  if (isFunctionKeyKeptFromMenu(engine, message)) return Handling::Done;
  // Releasing Alt in full screen brings the menu bar back until the pointer moves below the strip.
  if (message.virtualKey == platform::key::Alt && host.fullScreen && host.menuOffForFullScreen && !host.menuHidden) {
    host.menuOffForFullScreen = false;
    presentScreen(engine);
  }
  return Handling::Default;
}

// The game went on being full screen while the window was minimised: enter it again.
void onRestored(Engine& engine) {
  if (!engine.host.fullScreen || engine.platform.isFullScreen()) return;
  engine.host.fullScreen = false;
  loop::postMenuCommand(engine, loop::menu_id::Full);
}

}  // namespace

void presentScreen(Engine& engine) {
  syncMenuBar(engine);
  if (!engine.host.paintSuspended) graphics::paintWindow(engine);
}

void confirmClose(Engine& engine) {
  loop::stopEngineTimer(engine);
  if (!loop::askYesNo(engine, "終了しますか？", "終了確認")) {
    loop::startEngineTimer(engine);
    return;
  }
  engine.script.quitting = true;
  engine.script.autoMode = false;
  engine.script.skipMode = false;
  throw base::ProgramExit{base::ExitStatus::Normal};
}

Handling windowProc(Engine& engine, const platform::Message& message) {
  HostState& host = engine.host;
  host.lastMessage = message.kind;
  host.lastCharacter = message.kind == MessageKind::Char ? message.character : 0;
  switch (message.kind) {
    case MessageKind::KeyDown:
      return onKeyDown(engine, message);
    case MessageKind::KeyUp:
      return onKeyUp(engine, message);
    case MessageKind::Char:
      onChar(engine, message);
      break;
    case MessageKind::Command:
      menuCommand(engine, message.commandId);
      break;
    case MessageKind::Timer:
      sound::timerTick(engine);
      movie::movieTimerTick(engine);
      hideRestingPointer(engine);
      graphics::endWindowNoticeIfDue(engine);
      break;
    case MessageKind::Paint:
      if (!movie::paintsSuppressed(engine)) presentScreen(engine);
      break;
    case MessageKind::Restored:
      onRestored(engine);
      break;
    case MessageKind::FocusLost:
    case MessageKind::FocusGained:
      onFocusChanged(engine, message.kind == MessageKind::FocusGained);
      break;
    case MessageKind::MouseMove:
      onMouseMove(engine, message);
      break;
    case MessageKind::LeftButtonDown:
      host.leftButtonHeld = true;
      host.clickX = message.x;
      host.clickY = message.y;
      break;
    case MessageKind::RightButtonDown:
      host.clickX = message.x;
      host.clickY = message.y;
      break;
    case MessageKind::LeftButtonUp:
      host.leftButtonHeld = false;
      if (onButtonUp(engine, message, host.clickFlag)) sound::stopWaveOnClick(engine);
      break;
    case MessageKind::RightButtonUp:
      onButtonUp(engine, message, host.rightClickFlag);
      break;
    case MessageKind::MouseWheel:
      host.clickX = message.wheelDelta;
      host.lastWheelDelta = message.wheelDelta;
      break;
    case MessageKind::Close:
      confirmClose(engine);
      break;
  }
  return Handling::Done;
}

void trackLoneAlt(Engine& engine, const platform::Message& message) {
  bool& alone = engine.host.altPressedAlone;
  if (message.kind == MessageKind::KeyDown)
    alone = message.virtualKey == platform::key::Alt;
  else if (message.kind == MessageKind::LeftButtonDown || message.kind == MessageKind::RightButtonDown)
    alone = false;
}

// The keys a native bar answers, and no other: getfunction keeps F10 for the button waits (the
// procedure uses it up), and an Alt pressed with Control (the ctrlalt skip key) or Return (the
// full-screen accelerator) was not alone. Escape and the arrows reach the bar only once it has
// the keyboard.
void defaultHandling(Engine& engine, const platform::Message& message) {
  if (message.kind != MessageKind::KeyUp) return;
  const bool alone = std::exchange(engine.host.altPressedAlone, false);
  const bool opens = message.virtualKey == platform::key::F10 || (message.virtualKey == platform::key::Alt && alone);
  if (opens && menuShown(engine)) engine.platform.activateMenuBar();
}

}  // namespace torvane::host
