#include "host/display_mode.h"

#include "engine/engine.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "host/window_proc.h"

namespace torvane::host {

namespace {

// After a switch a mouse move at the top of the screen decides about the menu bar, as if the
// pointer had just arrived there.
void postPointerAtTop(Engine& engine) {
  platform::Message move;
  move.kind = platform::MessageKind::MouseMove;
  move.x = 0;
  move.y = 1;
  engine.loop.queue.push_back(move);
}

}  // namespace

void enterFullScreen(Engine& engine) {
  HostState& host = engine.host;
  checkOneOf(engine, loop::menu_id::Full, {loop::menu_id::Window});
  if (host.fullScreen) return;
  // A display that refuses leaves the window as it was.
  if (!engine.platform.setFullScreen(true)) return;
  host.fullScreen = true;
  host.menuOffForFullScreen = true;
  presentScreen(engine);
  postPointerAtTop(engine);
}

void leaveFullScreen(Engine& engine) {
  HostState& host = engine.host;
  // Whatever follows, the menu bar is no longer kept off for full screen.
  host.menuOffForFullScreen = false;
  checkOneOf(engine, loop::menu_id::Window, {loop::menu_id::Full});
  if (!host.fullScreen) return;
  // A display that refuses stays in full screen, and `fullScreen` keeps saying so, so that
  // WINDOW can be chosen again.
  if (!engine.platform.setFullScreen(false)) return;
  host.fullScreen = false;
  presentScreen(engine);
  postPointerAtTop(engine);
}

}  // namespace torvane::host
