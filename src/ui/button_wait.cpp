/*
 * Runs the two loops in which the program stops for the player to pick something: a button from
 * the engine's button table, or a link in the text. Both drop stale input first, then take turns
 * of reading held keys, pumping messages and tracking which item lies under the pointer, until a
 * click, a key or another event gives a value to return. When arrow keys walk the items they just
 * move the pointer, and the mouse move that follows does the lighting, so keys and mouse share one
 * path. The value is the picked item's number, 0 for none, or a code from result.
 */
#include "ui/button_wait.h"

#include "access/voicing.h"
#include "graphics/compose.h"
#include "graphics/draw.h"
#include "graphics/effects.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "save/persistent.h"
#include "sound/mixer.h"
#include "sound/players.h"
#include "text/click_wait.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "text/waits.h"
#include "ui/buttons.h"

#include <algorithm>
#include <optional>

namespace torvane::ui {

using platform::MessageKind;
namespace key = platform::key;

namespace {

// Milliseconds, used both as the pause between pointer steps while an arrow is held and as the
// longest takeKey waits for a release.
constexpr uint32_t kKeyStep = 125;
constexpr uint32_t kGlobalsSaveAfter = 1000;

bool isCharacter(const platform::Message& message) { return message.kind == MessageKind::Char; }

bool arrowHeld(Engine& engine) {
  platform::Platform& platform = engine.platform;
  return platform.isKeyHeld(key::Up) || platform.isKeyHeld(key::Down) || platform.isKeyHeld(key::Left) ||
         platform.isKeyHeld(key::Right);
}

void removeCharacters(Engine& engine) { loop::removePendingMessages(engine, isCharacter); }

// A key that ends the wait is taken once it is released, or after one key step.
void takeKey(Engine& engine, int virtualKey) {
  // The unsigned difference below stays right when the millisecond counter wraps round. A key held
  // down longer than one step is let through still held, so a following wait can see it again.
  const uint32_t start = engine.platform.milliseconds();
  while (engine.platform.isKeyHeld(virtualKey) && engine.platform.milliseconds() - start < kKeyStep &&
         !engine.script.resetRequested)
    loop::pumpOneUntil(engine, start + kKeyStep);
  removeCharacters(engine);
}

// Unlike takeKey this has no time limit: the wait lasts until the key is up or a reset is
// requested. If the key is not held, only the queued characters are dropped.
void waitForRelease(Engine& engine, int virtualKey) {
  while (engine.platform.isKeyHeld(virtualKey) && !engine.script.resetRequested) loop::pumpOneUntil(engine, std::nullopt);
  removeCharacters(engine);
}

// One wait at a button screen, used for a single run. It works on the engine's own button table
// and settings by reference, and notes skip and auto mode on construction so that modeChanged can
// tell when either one flips.
class ButtonWait {
 public:
  ButtonWait(Engine& engine, WaitMode mode)
      : engine_(engine), buttons_(engine.ui.buttons), settings_(engine.ui.buttons.settings), mode_(mode),
        skipAtEntry_(engine.script.skipMode), autoAtEntry_(engine.script.autoMode) {}

  int run() {
    prepare();
    // Asked after prepare, because a button release found in the queue there turns skip mode off,
    // and the wait then has to take place.
    if (mode_ == WaitMode::Text && skippingText()) return 0;
    drawChoiceButtons();
    if (!engine_.text.noMouseNudge) loop::postPointerMove(engine_);
    loop::PlayerWait playerWait(engine_);
    std::optional<loop::SelfEndingWait> timed;
    const bool automatic = mode_ == WaitMode::Text && (engine_.script.autoMode || engine_.waits.autoClick);
    // Needed just when the wait can end without the player: by a time-out, or in text mode by auto
    // mode or auto click.
    if (settings_.timeoutMs >= 0 || automatic) timed.emplace(engine_);
    // Taken after the preparation, so time spent there does not count towards the time-out or the
    // elapsed time reported.
    start_ = engine_.platform.milliseconds();
    while (true) {
      if (std::optional<int> ended = turn()) return *ended;
      graphics::idleTick(engine_);
    }
  }

 private:
  // Unsigned subtraction, so the result survives the counter wrapping round during the wait.
  uint32_t elapsed() { return engine_.platform.milliseconds() - start_; }

  bool skippingText() {
    // Auto click outranks skip mode, but not a skip key that is held down.
    return (engine_.script.skipMode && !engine_.waits.autoClick) || loop::skipKeyHeld(engine_);
  }

  // Steps 1 to 4: the window, skip mode, stale input, and every sprite button shown unlit.
  void prepare() {
    script::ScriptState& script = engine_.script;
    if (mode_ != WaitMode::Text) script.skipMode = false;
    auto& queue = engine_.loop.queue;
    // Takes out the oldest message of a kind and tells whether there was one, which the text case
    // needs to know.
    auto removeFirst = [&](MessageKind kind) {
      auto found = std::find_if(queue.begin(), queue.end(), [kind](const platform::Message& m) { return m.kind == kind; });
      if (found == queue.end()) return false;
      queue.erase(found);
      return true;
    };
    if (mode_ == WaitMode::Select) removeFirst(MessageKind::Command);
    if (mode_ == WaitMode::Text) {
      const bool left = removeFirst(MessageKind::LeftButtonUp);
      const bool right = removeFirst(MessageKind::RightButtonUp);
      // A button release left in the queue is read as the player asking to stop skipping and auto
      // advance, although the click itself is thrown away.
      if (left || right) script.skipMode = script.autoMode = false;
    }
    loop::removePendingMessages(engine_, [](const platform::Message& message) {
      return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::RightButtonUp ||
             message.kind == MessageKind::Char;
    });
    // The flags are cleared after this pump and not before, so that a click handled by it does not
    // end the wait at once.
    loop::pumpOne(engine_, loop::PumpSleep::No);
    engine_.host.clearClicks();
    // After the stale input is gone, so what arrives while the window goes is kept for the wait.
    if (mode_ == WaitMode::Plain && !settings_.noWindowErase) text::eraseWindow(engine_);
    bool extended = false;
    for (int i = 0; i < buttons_.buttonCount; ++i) {
      const ButtonSlot& slot = buttons_.slots[static_cast<size_t>(i)];
      // A negative sourceY marks a button shown by a sprite. The others have no sprite to reset.
      if (slot.sourceY >= 0) continue;
      extended = extended || slot.kind() == ButtonKind::Extended;
      graphics::SpriteSlot* sprite = graphics::spriteAt(engine_, slot.sprite());
      // A sprite already visible in its first cell needs no redraw, so it is not marked dirty.
      if (!sprite || (sprite->surface.cell == 0 && sprite->visible != 0)) continue;
      sprite->visible = 1;
      sprite->surface.cell = 0;
      graphics::dirty_add_sprite(engine_, slot.sprite());
    }
    // Run once, however many extended buttons there are, since none of them is lit yet.
    if (extended) runActionString(engine_, settings_.defaultActionString);
    graphics::show_dirty(engine_);
  }

  // Draws the text choices unlit and remembers that there were some, because finish then has to
  // close the text page they stand on.
  void drawChoiceButtons() {
    for (int i = 0; i < buttons_.buttonCount; ++i) {
      if (buttons_.slots[static_cast<size_t>(i)].kind() != ButtonKind::ChoiceText) continue;
      highlightButton(engine_, i, false);
      choiceShown_ = true;
    }
  }

  // One turn of the loop; a value when the wait ends.
  std::optional<int> turn() {
    // The order of the checks decides which cause wins when several hold in the same turn: mode
    // changes, skipping and reset come first, then the clocks, then keys, and mouse input last.
    script::ScriptState& script = engine_.script;
    host::HostState& host = engine_.host;
    if (std::optional<int> changed = modeChanged()) return changed;
    if (mode_ == WaitMode::Text && skippingText()) return 0;
    if (script.resetRequested) return 0;
    // A player who stops at a button screen may well end the program in a way that saves nothing.
    if (!globalsSaved_ && elapsed() > kGlobalsSaveAfter) {
      // Done at most once in a wait, however long it lasts.
      save::saveGlobalData(engine_);
      globalsSaved_ = true;
    }
    if (std::optional<int> timedOut = timeout()) return timedOut;
    if (mode_ == WaitMode::Text && script.autoMode && elapsed() >= text::autoModeDelay(engine_)) return 0;
    if (mode_ == WaitMode::Text && engine_.waits.autoClick &&
        elapsed() >= static_cast<uint32_t>(engine_.waits.autoClickTime))
      return 0;
    // Keys are read as held before the pump, which may let a short press go again.
    if (!settings_.keys.cursor) walkPointer();
    if (std::optional<int> keyed = keys()) return keyed;
    const bool pumped = pumpTurn();
    // Looked at again at once: the message just taken may have been what changed a mode.
    if (std::optional<int> changed = modeChanged()) return changed;
    // The click position is looked up just after a mouse move, so hover_ stays as it was through
    // turns that bring other messages.
    if (pumped && host.lastMessage == MessageKind::MouseMove) {
      if (leftTheArea(host.clickY)) {
        if (!settings_.noWindowErase) {
          // Puts the plain scene back over the whole screen surface, which removes whatever was
          // drawn on top of it.
          graphics::copyToTruecolour(engine_.graphics.scene, 0, 0, engine_.script.screenWidth,
                                       engine_.script.screenHeight, engine_.screenSurface, 0, 0);
          graphics::showInstantly(engine_);
        }
        return finish(result::LeftArea);
      }
      hover(buttonAt(engine_, host.clickX, host.clickY));
    }
    if (host.clickFlag || (settings_.leftDownIsClick && host.leftButtonHeld)) {
      host.clickFlag = false;
      // hover_ is a place in the table, not the script's number: with slot 2 lit and numbered 7,
      // the result is 7. A click away from the buttons gives 0.
      return finish(hover_ >= 0 ? buttons_.slots[static_cast<size_t>(hover_)].number : 0);
    }
    if (pumped && engine_.host.switches.useWheel && host.lastMessage == MessageKind::MouseWheel)
      return finish(host.lastWheelDelta > 0 ? result::WheelAwayOrTimeout : result::WheelToward);
    if (host.rightClickFlag) {
      host.rightClickFlag = false;
      return finish(result::RightClick);
    }
    // A minimum of 0 or less switches this off. With 3 and 5, pointing at button 4 ends the wait
    // without a click, while button 6 does not.
    if (hover_ >= 0 && settings_.hoverReturnMin > 0) {
      const int number = buttons_.slots[static_cast<size_t>(hover_)].number;
      if (settings_.hoverReturnMin <= number && number <= settings_.hoverReturnMax) return number;
    }
    return std::nullopt;
  }

  // Between input, only the times the turn looks at can end the wait or move the pointer, so
  // the turns before the next of them are slept through. Auto mode and auto click also end by a
  // voice's end, as does a time-out a voice holds: those look every turn.
  bool pumpTurn() {
    const bool automatic = mode_ == WaitMode::Text && (engine_.script.autoMode || engine_.waits.autoClick);
    if (automatic || voiceHeldTheTimeout_) return loop::pumpOne(engine_);
    const uint32_t now = engine_.platform.milliseconds();
    std::optional<uint32_t> wakeBy;
    // The save is due when more than 1000 ms have passed, so the first useful moment to wake is
    // 1001 ms after the start. The time-out and the arrow step below add 1 for the same reason.
    if (!globalsSaved_) wakeBy = start_ + kGlobalsSaveAfter + 1;
    if (settings_.timeoutMs >= 0)
      wakeBy = loop::earlier(wakeBy, start_ + static_cast<uint32_t>(settings_.timeoutMs) + 1, now);
    if (!settings_.keys.cursor && arrowHeld(engine_)) wakeBy = loop::earlier(wakeBy, nextNavTime_ + 1, now);
    // If no deadline was set, wakeBy is empty and the sleep has no time limit of its own.
    return loop::pumpOneUntil(engine_, wakeBy);
  }

  // Looks at the modes just while skipOff is set. If both have changed, skip mode is the one
  // reported.
  std::optional<int> modeChanged() const {
    if (!settings_.keys.skipOff) return std::nullopt;
    if (engine_.script.skipMode != skipAtEntry_) return result::SkipChanged;
    if (engine_.script.autoMode != autoAtEntry_) return result::AutoChanged;
    return std::nullopt;
  }

  // btntime2 lets a voice on channel 0 finish first; the channel is then stopped.
  std::optional<int> timeout() {
    // A negative time-out means none. The limit itself has to be passed: with 3000, a turn at
    // exactly 3000 ms still goes on.
    if (settings_.timeoutMs < 0 || elapsed() <= static_cast<uint32_t>(settings_.timeoutMs)) return std::nullopt;
    if (settings_.timeoutWaitsVoice && engine_.sound.directSoundRunning) {
      if (sound::dsIsPlaying(engine_, sound::kVoiceChannel)) {
        // Also makes pumpTurn stop sleeping between turns, since no deadline tells when the voice
        // will end.
        voiceHeldTheTimeout_ = true;
        return std::nullopt;
      }
      if (voiceHeldTheTimeout_) sound::dsStop(engine_, sound::kVoiceChannel);
    }
    save::saveGlobalData(engine_);
    // Reports the limit and not the real time, so a 3000 ms time-out held to 4200 ms by a voice
    // still gives 3000.
    buttons_.elapsedAtEnd = settings_.timeoutMs;
    // With the wheel in use, the ordinary time-out code already means a turn of the wheel, so a
    // separate code keeps the two apart.
    return engine_.host.switches.useWheel ? result::TimeoutWithWheel : result::WheelAwayOrTimeout;
  }

  bool leftTheArea(int y) const {
    // The sign picks the side: 400 ends the wait when the pointer is above y 400, -400 when it is
    // below y 400, and 0 sets no limit.
    const int limit = settings_.areaLimit;
    return (limit > 0 && y < limit) || (limit < 0 && y > -limit);
  }

  // Closes a wait ended by the mouse, or by Escape standing in for a right click: a page with text
  // choices is finished and logged, except in select mode, and the time is stored. Exits that
  // bypass this leave elapsedAtEnd alone, apart from the time-out, which sets its own.
  int finish(int value) {
    if (choiceShown_ && mode_ != WaitMode::Select) {
      text::newPage(engine_);
      text::commitLogPage(engine_);
    }
    buttons_.elapsedAtEnd = static_cast<int>(elapsed());
    return value;
  }

  void hover(int hit) {
    // Without this, each small pointer move inside a button would redraw it and voice its name
    // again.
    if (hit == hover_) return;
    // The old button is unlit before the new one is lit, so what the new one draws comes last.
    if (hover_ >= 0) highlightButton(engine_, hover_, false);
    if (hit >= 0) highlightButton(engine_, hit, true);
    if (hit >= 0 && engine_.access.voicing) access::voiceHighlight(engine_, buttonName(engine_, hit));
    hover_ = hit;
  }

  // Consulted when the walk wraps past either end of the table; an ordinary step to a neighbour
  // does not ask.
  bool reachable(int i) const {
    const ButtonSlot& slot = buttons_.slots[static_cast<size_t>(i)];
    return slot.left > 0 && slot.top > 0;
  }

  // Up and Down (Left and Right too, unless getcursor takes the arrows) move the pointer to the
  // previous or next button in table order.
  void walkPointer() {
    platform::Platform& platform = engine_.platform;
    const bool back = platform.isKeyHeld(key::Up) || platform.isKeyHeld(key::Left);
    const bool forward = platform.isKeyHeld(key::Down) || platform.isKeyHeld(key::Right);
    const int count = buttons_.buttonCount;
    if ((!back && !forward) || count == 0) return;
    const uint32_t now = platform.milliseconds();
    // nextNavTime_ starts at 0, so the first press moves at once and a held key then moves about
    // every 125 ms.
    if (now <= nextNavTime_) return;
    nextNavTime_ = now + kKeyStep;
    // If keys for both directions are held, back wins. With nothing lit hover_ is -1, so forward
    // goes to slot 0 and back wraps to the end.
    int target = back ? hover_ - 1 : hover_ + 1;
    if (back && target < 0) {
      target = 0;
      // With four buttons and slot 0 lit, back gives -1 and slots 3, 2 and 1 are tried in turn. If
      // none qualifies, slot 0 remains the target.
      for (int i = count - 1; i >= 1; --i) {
        if (reachable(i)) {
          target = i;
          break;
        }
      }
    } else if (forward && target >= count) {
      target = -1;
      for (int i = 0; i < count && target < 0; ++i)
        if (reachable(i)) target = i;
      if (target < 0) return;  // nothing to walk to: the pointer stays put
    }
    const ButtonSlot& slot = buttons_.slots[static_cast<size_t>(target)];
    int x = slot.left, y = slot.top;
    // With transparentHit set, a see-through corner would not count as being on the button, so the
    // pointer has to land on a pixel that does.
    if (settings_.transparentHit && slot.sourceY < 0) firstOpaquePixel(slot, x, y);
    // hover_ is not touched here; it changes when a later turn takes the mouse move.
    loop::movePointer(engine_, x, y);
  }

  // Searches one cell row by row from the top left. Without a sprite or an opaque pixel, x and y
  // keep the corner the caller gave.
  void firstOpaquePixel(const ButtonSlot& slot, int& x, int& y) {
    const graphics::SpriteSlot* sprite = graphics::spriteAt(engine_, slot.sprite());
    if (!sprite) return;
    const graphics::Surface& surface = sprite->surface;
    for (int row = 0; row < surface.height; ++row) {
      for (int column = 0; column < graphics::cell_width(surface); ++column) {
        if (!pixelIsTransparent(surface, column, row)) {
          x = slot.left + column;
          y = slot.top + row;
          return;
        }
      }
    }
  }

  std::optional<int> keys() {
    platform::Platform& platform = engine_.platform;
    // An Enter still held from before the wait must not answer it, so the key counts only after it
    // has been seen up once.
    if (!platform.isKeyHeld(key::Return)) enterReleased_ = true;
    struct KeyCode {
      bool on;
      int virtualKey;
      int code;
    };
    const KeySwitches& keys = settings_.keys;
    const bool cursor = keys.cursor;
    const KeyCode table[] = {
        {keys.page || keys.pageUp, key::PageUp, result::PageUp},
        {keys.page, key::PageDown, result::PageDown},
        {keys.insert, key::Insert, result::Insert},
        {keys.zxc, 'Z', result::Z},
        {keys.zxc, 'X', result::X},
        {keys.zxc && !platform.isKeyHeld(key::Control), 'C', result::C},  // Control+C copies the page
        {keys.enter && enterReleased_, key::Return, result::Return},
        {keys.tab, key::Tab, result::Tab},
    };
    // Table order settles which key wins when several are held.
    for (const KeyCode& entry : table) {
      if (!entry.on || !platform.isKeyHeld(entry.virtualKey)) continue;
      takeKey(engine_, entry.virtualKey);
      return entry.code;
    }
    if (engine_.host.switches.getFunction) {
      for (int f = 0; f < 12; ++f) {
        if (!platform.isKeyHeld(key::F1 + f)) continue;
        takeKey(engine_, key::F1 + f);
        // The codes run downwards from F1, so F3, where f is 2, gives result::F1 - 2.
        return result::F1 - f;
      }
    }
    // The same setting keeps walkPointer from running, so an arrow either returns a code or moves
    // the pointer, not both.
    if (cursor) {
      const KeyCode arrows[] = {{true, key::Up, result::Up},
                                {true, key::Right, result::Right},
                                {true, key::Down, result::Down},
                                {true, key::Left, result::Left}};
      for (const KeyCode& entry : arrows) {
        if (!platform.isKeyHeld(entry.virtualKey)) continue;
        takeKey(engine_, entry.virtualKey);
        return entry.code;
      }
    }
    return escapeOrSpace();
  }

  // Reached when no other key ended the wait. Unless useEscSpace is on, Space does nothing here
  // and Escape gives the right click result.
  std::optional<int> escapeOrSpace() {
    platform::Platform& platform = engine_.platform;
    if (!engine_.host.switches.useEscSpace) {
      // Escape cancels a button screen as a right click does.
      if (!platform.isKeyHeld(key::Escape)) return std::nullopt;
      waitForRelease(engine_, key::Escape);
      return finish(result::RightClick);
    }
    if (platform.isKeyHeld(key::Space) && !settings_.spaceNotReturned) {
      waitForRelease(engine_, key::Space);
      return result::Space;
    }
    if (!platform.isKeyHeld(key::Escape)) return std::nullopt;
    waitForRelease(engine_, key::Escape);
    // With a button lit, Escape just moves the pointer to the set position and the wait goes on.
    // With none lit, it ends the wait.
    if (settings_.escMovesCursor && hover_ >= 0) {
      loop::movePointer(engine_, settings_.escCursorX, settings_.escCursorY);
      return std::nullopt;
    }
    return result::Escape;
  }

  Engine& engine_;
  ButtonState& buttons_;
  ButtonWaitSettings& settings_;
  WaitMode mode_;
  bool skipAtEntry_;
  bool autoAtEntry_;
  // Index into the button table of the lit button, or -1 for none.
  int hover_ = -1;
  uint32_t start_ = 0;
  uint32_t nextNavTime_ = 0;
  bool enterReleased_ = false;
  bool choiceShown_ = false;
  bool globalsSaved_ = false;
  // Set once a voice has outlasted the time-out. It tells timeout to stop the channel afterwards,
  // so a voice that never delayed the end is not stopped.
  bool voiceHeldTheTimeout_ = false;
};

// One wait for a link in the text. The link under the pointer is underlined directly on the screen
// surface, and a copy of the screen taken at the start is used to wipe the line off again.
class LinkWait {
 public:
  explicit LinkWait(Engine& engine) : engine_(engine), links_(engine.text.links) {}

  int run() {
    host::HostState& host = engine_.host;
    engine_.script.skipMode = false;
    loop::removePendingMessages(engine_, [](const platform::Message& message) {
      return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
    });
    host.clearClicks();
    // The button sheet's surface is borrowed for the copy, so an image loaded there is gone once
    // this wait has run. It is released on both ways out.
    graphics::Surface& copy = engine_.graphics.buttonSheet;
    graphics::release(copy);
    graphics::create_blank(copy, engine_.script.screenWidth, engine_.script.screenHeight, 24);
    graphics::copyToTruecolour(engine_.screenSurface, 0, 0, copy.width, copy.height, copy, 0, 0);
    if (!engine_.text.noMouseNudge) loop::postPointerMove(engine_);
    loop::PlayerWait playerWait(engine_);
    while (!engine_.script.resetRequested) {
      walkPointer();
      // A wake-up time is needed only to repeat a held arrow; otherwise the loop can sleep until
      // there is input.
      const std::optional<uint32_t> nextStep =
          lastKeyStep_ && arrowHeld(engine_) ? std::optional<uint32_t>(*lastKeyStep_ + kKeyStep) : std::nullopt;
      if (loop::pumpOneUntil(engine_, nextStep) && host.lastMessage == MessageKind::MouseMove)
        hover(linkAt(host.clickX, host.clickY));
      if (host.clickFlag) break;
      if (host.rightClickFlag || engine_.platform.isKeyHeld(key::Escape)) {
        // Serves both causes: after a right click with Escape up it returns without waiting.
        waitForRelease(engine_, key::Escape);
        host.rightClickFlag = false;
        graphics::release(copy);
        return result::RightClick;
      }
      graphics::idleTick(engine_);
    }
    host.clickFlag = false;
    graphics::release(copy);
    // A reset request ends up here too, not just a click. With no link underlined the result is 0.
    return hover_ >= 0 ? links_[static_cast<size_t>(hover_)].number : 0;
  }

 private:
  int pitchY() const { return engine_.text.pitchY; }

  // endX is one past the link: from 100 to 160, x 100 to 159 hit. Where links overlap the later
  // one wins, as the search does not stop at the first match.
  int linkAt(int x, int y) const {
    int hit = -1;
    for (size_t i = 0; i < links_.size(); ++i) {
      const text::TextLink& link = links_[i];
      if (link.startX <= x && x <= link.endX - 1 && link.startY <= y && y <= link.startY + pitchY() - 1)
        hit = static_cast<int>(i);
    }
    return hit;
  }

  // Right and bottom are inclusive, matching the bounds linkAt tests.
  graphics::ClipRect rectOf(const text::TextLink& link) const {
    return {link.startX, link.startY, link.endX - 1, link.startY + pitchY() - 1};
  }

  void hover(int hit) {
    if (hit == hover_) return;
    if (hover_ >= 0) {
      const text::TextLink& old = links_[static_cast<size_t>(hover_)];
      // Restores the old link from the clean copy before anything new is drawn, which takes its
      // underline away.
      graphics::copyToTruecolour(engine_.graphics.buttonSheet, old.startX, old.startY, old.endX - old.startX,
                                   pitchY(), engine_.screenSurface, old.startX, old.startY);
      graphics::paintWindowRect(engine_, rectOf(old));
    }
    hover_ = hit;
    if (hit < 0) return;
    const text::TextLink& link = links_[static_cast<size_t>(hit)];
    underline(link);
    graphics::paintWindowRect(engine_, rectOf(link));
  }

  void underline(const text::TextLink& link) {
    graphics::Surface& screen = engine_.screenSurface;
    // The last row but one of the line: a link starting at y 40 with a pitch of 30 is underlined
    // at y 68.
    const int y = link.startY + pitchY() - 2;
    if (y < 0 || y >= screen.height) return;
    const text::TextColour& colour = engine_.text.linkColour;
    uint8_t* row = screen.rowFromTop(y);
    // Clamped to the screen, since the loop writes straight into the row. Each pixel is three
    // bytes in the order blue, green, red.
    for (int x = std::max(link.startX, 0); x <= std::min(link.endX - 2, screen.width - 1); ++x) {
      row[x * 3] = colour.blue;
      row[x * 3 + 1] = colour.green;
      row[x * 3 + 2] = colour.red;
    }
  }

  // Up and Down (and Left and Right) move the pointer from link to link in page order.
  void walkPointer() {
    platform::Platform& platform = engine_.platform;
    const bool back = platform.isKeyHeld(key::Up) || platform.isKeyHeld(key::Left);
    const bool forward = platform.isKeyHeld(key::Down) || platform.isKeyHeld(key::Right);
    const int count = static_cast<int>(links_.size());
    if ((!back && !forward) || count == 0) return;
    const uint32_t now = platform.milliseconds();
    // The empty first value lets the first press act at once, and the unsigned difference copes
    // with the counter wrapping round.
    if (lastKeyStep_ && now - *lastKeyStep_ < kKeyStep) return;
    lastKeyStep_ = now;
    // Wraps at both ends: with three links, back from link 0 or from none goes to link 2, and
    // forward from link 2 goes to link 0.
    const int target = back ? (hover_ <= 0 ? count - 1 : hover_ - 1) : (hover_ + 1 >= count ? 0 : hover_ + 1);
    const text::TextLink& link = links_[static_cast<size_t>(target)];
    loop::movePointer(engine_, link.startX, link.startY);
  }

  Engine& engine_;
  // Refers to the engine's list and not a copy, so hover_ is a valid index only while that list
  // keeps its entries.
  const std::vector<text::TextLink>& links_;
  int hover_ = -1;
  std::optional<uint32_t> lastKeyStep_;
};

}  // namespace

// A fresh object for each call, so the lit button, the clocks and the once-only flags start over
// with each wait.
int buttonWait(Engine& engine, WaitMode mode) { return ButtonWait(engine, mode).run(); }

int linkWait(Engine& engine) { return LinkWait(engine).run(); }

}  // namespace torvane::ui
