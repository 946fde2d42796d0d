/*
 * Saves screenshots, mutes the sound while the window is inactive, and hides a resting pointer in
 * full screen. Pointer moves record a time and re-arm the hiding; pointerHideDue and
 * hideRestingPointer work from that time and must keep the same conditions.
 */
#include "host/player_comforts.h"

#include "base/warnings.h"
#include "engine/engine.h"
#include "graphics/png_writer.h"
#include "platform/user_config.h"
#include "sound/players.h"


namespace torvane::host {

void takeScreenshot(Engine& engine) {
  const graphics::Surface& shown = engine.graphics.windowContents;
  if (!shown.hasImage()) return;
  std::string failure;
  std::optional<std::vector<uint8_t>> png = graphics::encodePng(shown, failure);
  const std::string gameName = platform::safeFileNamePart(engine.files.root().filename().string());
  // A failed encoding skips the saving, and either step leaves its reason in failure for the
  // warning.
  if (png && engine.platform.savePicture(*png, gameName, failure)) return;
  base::warn(failure);
}

void applyFocusMute(Engine& engine) {
  const HostState& host = engine.host;
  sound::setOutputMuted(engine, host.muteWhenInactive && !host.windowFocused);
}

void onFocusChanged(Engine& engine, bool focused) {
  engine.host.windowFocused = focused;
  applyFocusMute(engine);
}

void notePointerMove(Engine& engine, int x, int y) {
  HostState& host = engine.host;
  // Moves posted to where the pointer already is (after a choice appears) are no movement.
  if (host.pointerAt.x == x && host.pointerAt.y == y) return;
  host.pointerAt = {x, y};
  host.pointerMovedAt = engine.platform.milliseconds();
  // Lets the pointer be hidden again after this move.
  host.pointerHideAsked = false;
}

std::optional<uint32_t> pointerHideDue(const Engine& engine) {
  const HostState& host = engine.host;
  if (!host.fullScreen || host.pointerHideAsked) return std::nullopt;
  return host.pointerMovedAt + kPointerRestMs;
}

void hideRestingPointer(Engine& engine) {
  HostState& host = engine.host;
  if (!host.fullScreen || host.pointerHideAsked) return;
  // With the last move at 10000, the pointer stays at 12999 and is hidden from 13000 on.
  if (engine.platform.milliseconds() - host.pointerMovedAt < kPointerRestMs) return;
  engine.platform.hidePointerUntilMoved();
  host.pointerHideAsked = true;
}

}  // namespace torvane::host
