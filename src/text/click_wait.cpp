#include "text/click_wait.h"

#include "access/voicing.h"
#include "base/scoped_value.h"
#include "graphics/compose.h"
#include "graphics/draw.h"
#include "graphics/image_loader.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "sound/players.h"
#include "text/text_log.h"

namespace torvane::text {

using platform::MessageKind;

namespace {

bool isReleaseOrCharacter(const platform::Message& message) {
  return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
}


// The screen below the cursor, so the cursor can be drawn and taken away again.
class CursorOnScreen {
 public:
  CursorOnScreen(Engine& engine, ClickCursor& cursor) : engine_(engine), cursor_(cursor) {
    TextWaitState& waits = engine.waits;
    x_ = waits.cursorX;
    y_ = waits.cursorY;
    width_ = graphics::cell_width(cursor.image) + 1;
    height_ = cursor.image.height + 1;
    graphics::create_blank(waits.saveUnder, width_, height_, 24);
    if (!waits.saveUnder.hasImage()) return;
    graphics::copyToTruecolour(engine.screenSurface, x_, y_, width_, height_, waits.saveUnder, 0, 0);
    saved_ = true;
  }

  // Draws the next cell when its time has come; a single-cell cursor never shows.
  void animate() {
    if (!saved_ || cursor_.image.cell_count <= 1) return;
    if (!graphics::advanceCell(cursor_.image, engine_.platform.milliseconds())) return;
    putBack();
    graphics::draw_sprite(cursor_.image, engine_.screenSurface, std::nullopt, x_, y_);
    showOnWindow();
  }

  // When animate will next draw; none for a cursor that stays as it is.
  std::optional<uint32_t> nextChange() const {
    if (!saved_ || cursor_.image.cell_count <= 1) return std::nullopt;
    return graphics::nextCellChange(cursor_.image);
  }

  void remove() {
    if (!saved_) return;
    putBack();
    showOnWindow();
  }

 private:
  void putBack() {
    graphics::copyToTruecolour(engine_.waits.saveUnder, 0, 0, width_, height_, engine_.screenSurface, x_, y_);
  }
  void showOnWindow() { graphics::paintWindowRect(engine_, {x_, y_, x_ + width_ - 1, y_ + height_ - 1}); }

  Engine& engine_;
  ClickCursor& cursor_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool saved_ = false;
};

void waitForEscapeRelease(Engine& engine) {
  while (engine.platform.isKeyHeld(platform::key::Escape) && !engine.script.resetRequested)
    loop::pumpOneUntil(engine, std::nullopt);
}

enum class WaitEnd { Finished, AtOnce };

constexpr uint32_t kGlobalsSaveAfter = 1000;

// A wait that auto click or auto mode ends by itself does not wait for the player. Auto mode
// can be switched on or off while the wait runs (the AUTO item, a click that ends it), so this
// is looked at again after every message taken.
void markPlayerWait(Engine& engine, std::optional<loop::PlayerWait>& playerWait) {
  if (engine.waits.autoClick || engine.script.autoMode) playerWait.reset();
  else if (!playerWait) playerWait.emplace(engine);
}

// One turn of the wait. Without auto click or auto mode nothing but the player, the global-data
// save and the cursor's next cell ends a quiet stretch, so the turns in between are slept through.
bool pumpTurn(Engine& engine, uint32_t start, bool globalsSaved, const std::optional<CursorOnScreen>& cursor) {
  if (engine.waits.autoClick || engine.script.autoMode) return loop::pumpOne(engine);
  std::optional<uint32_t> wakeBy = cursor ? cursor->nextChange() : std::nullopt;
  if (!globalsSaved) wakeBy = loop::earlier(wakeBy, start + kGlobalsSaveAfter + 1, engine.platform.milliseconds());
  return loop::pumpOneUntil(engine, wakeBy);
}

WaitEnd runWaitLoop(Engine& engine, std::optional<CursorOnScreen>& cursor) {
  TextWaitState& waits = engine.waits;
  host::HostState& host = engine.host;
  const uint32_t start = engine.platform.milliseconds();
  std::optional<loop::PlayerWait> playerWait;
  bool globalsSaved = false;
  while (!engine.script.resetRequested) {
    markPlayerWait(engine, playerWait);
    const uint32_t elapsed = engine.platform.milliseconds() - start;
    // A player who stops reading here may well end the program in a way that saves nothing.
    if (!globalsSaved && elapsed > kGlobalsSaveAfter) {
      engine.hooks.text.saveGlobalData(engine);
      globalsSaved = true;
    }
    if (engine.script.autoMode && !sound::voiceIsPlaying(engine) && elapsed >= autoModeDelay(engine)) break;
    if (waits.autoClick && elapsed >= static_cast<uint32_t>(waits.autoClickTime)) break;
    const bool pumped = pumpTurn(engine, start, globalsSaved, cursor);
    markPlayerWait(engine, playerWait);  // before the idle tick pumps again
    if (!waits.autoClick) {
      if (host.clickFlag || loop::skipKeyHeld(engine)) {
        host.clickFlag = false;
        break;
      }
      if (engine.script.skipMode) break;
    }
    const bool withCursor = waits.cursorKind != CursorKind::None;
    if (withCursor && !waits.autoClick &&
        (host.rightClickFlag || engine.platform.isKeyHeld(platform::key::Escape))) {
      waitForEscapeRelease(engine);
      host.rightClickFlag = false;
      if (engine.subroutines.rightClickMode == 2 && cursor) cursor->remove();
      engine.hooks.text.rightClickMenu(engine);
      if (engine.subroutines.rightClickMode == 2 || engine.script.resetRequested || waits.gameLoaded)
        return WaitEnd::AtOnce;
    }
    // Only the message taken this turn counts, so one turn of the wheel opens the screen once.
    if (withCursor && pumped && host.lastMessage == MessageKind::MouseWheel && host.lastWheelDelta > 0)
      lookback(engine);
    graphics::idleTick(engine);
    if (cursor) cursor->animate();
  }
  return WaitEnd::Finished;
}

}  // namespace

void clickWait(Engine& engine, WaitKind kind) {
  TextWaitState& waits = engine.waits;
  waits.systemCallReturned = false;
  // Its page was seen, even when skip or auto mode passes the wait at once.
  engine.hooks.text.pageSeen(engine);
  loop::pumpOne(engine, loop::PumpSleep::No);
  loop::removePendingMessages(engine, isReleaseOrCharacter);
  engine.host.clearClicks();
  if (!waits.autoClick && (loop::skipKeyHeld(engine) || engine.script.skipMode)) return;
  access::voicePage(engine);
  // The player is waited for only in the loop, so the stale input thrown away above is never
  // the player's answer.
  std::optional<CursorOnScreen> cursor;
  if (waits.cursorKind != CursorKind::None) {
    int entry = waits.cursorKind == CursorKind::PageWait ? 1 : 0;
    cursor.emplace(engine, waits.cursors[static_cast<size_t>(entry)]);
  }
  if (runWaitLoop(engine, cursor) == WaitEnd::AtOnce) return;
  if (!engine.script.skipMode) sound::playSystemSound(engine, waits.clickVoices[kind == WaitKind::Page ? 1 : 0]);
  if (cursor) cursor->remove();
}

uint32_t autoModeDelay(const Engine& engine) {
  const int time = engine.text.autoModeTime;
  if (time >= 0) return static_cast<uint32_t>(time);
  return static_cast<uint32_t>(-static_cast<int64_t>(time) * engine.waits.lastLineChars);
}

void setWaitGameStartValues(Engine& engine) {
  engine.waits.trap.label.clear();
  engine.waits.timerTrap.label.clear();
  base::ScopedValue placeholders(engine.graphics.loader.dummyOnMissing, true);
  const char* files[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
  for (size_t entry = 0; entry < 2; ++entry) {
    ClickCursor& cursor = engine.waits.cursors[entry];
    graphics::reset(cursor.image);
    graphics::load_image(engine, cursor.image, files[entry]);
    cursor.specification.clear();
    cursor.offsetX = cursor.offsetY = 0;
    cursor.relative = true;
  }
}

}  // namespace torvane::text
