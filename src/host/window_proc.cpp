#include "host/window_proc.h"

#include "base/cp932.h"
#include "base/exit_status.h"
#include "graphics/screen.h"
#include "host/engine.h"
#include "host/message_pump.h"

namespace torvane::host {

using platform::MessageKind;

namespace {

void onChar(Engine& engine, const platform::Message& message) {
  engine.script.skipMode = false;
  engine.host.clickX = static_cast<int>(message.character);
  if (message.character == ' ' || message.character == '\r') engine.host.clickFlag = true;
}

void onButtonUp(Engine& engine, const platform::Message& message, bool& flag) {
  // While skipping, a click only ends the skip.
  if (engine.script.skipMode) {
    engine.script.skipMode = false;
    return;
  }
  flag = true;
  engine.host.clickX = message.x;
  engine.host.clickY = message.y;
}

}  // namespace

void presentScreen(Engine& engine) { graphics::paintWindow(engine); }

void confirmClose(Engine& engine) {
  stopEngineTimer(engine);
  auto answer = [&] {
    PlayerWait wait(engine);
    return engine.platform.messageBox("終了しますか？", "終了確認", platform::MessageBoxButtons::YesNo,
                                      platform::MessageBoxIcon::Question);
  }();
  if (answer != platform::MessageBoxAnswer::Yes) {
    startEngineTimer(engine);
    return;
  }
  engine.script.quitting = true;
  engine.script.skipMode = false;
  throw base::ProgramExit{base::ExitStatus::Normal};
}

void windowProc(Engine& engine, const platform::Message& message) {
  HostState& host = engine.host;
  host.lastMessage = message.kind;
  switch (message.kind) {
    case MessageKind::Char:
      onChar(engine, message);
      break;
    case MessageKind::Paint:
      presentScreen(engine);
      break;
    case MessageKind::MouseMove:
    case MessageKind::LeftButtonDown:
    case MessageKind::RightButtonDown:
      host.clickX = message.x;
      host.clickY = message.y;
      break;
    case MessageKind::LeftButtonUp:
      onButtonUp(engine, message, host.clickFlag);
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
    case MessageKind::KeyDown:
    case MessageKind::KeyUp:
    case MessageKind::Command:
    case MessageKind::Timer:
      break;
  }
}

}  // namespace torvane::host
