#include "text/click_wait.h"

#include "graphics/compose.h"
#include "host/engine.h"
#include "host/message_pump.h"

namespace torvane::text {

// Waits for a click (or Return, Space) unless skip mode passes the wait at once.
void clickWait(Engine& engine, WaitKind) {
  host::PlayerWait waiting(engine);
  engine.host.clickFlag = false;
  while (!engine.script.skipMode && !engine.script.resetRequested) {
    host::pumpOne(engine);
    if (engine.host.clickFlag) break;
    graphics::idleTick(engine);
  }
  engine.host.clickFlag = false;
}

}  // namespace torvane::text
