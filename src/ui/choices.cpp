/*
 * Offers a list of texts and waits until the player picks one, cancels or leaves it. chooseOne
 * plays the opening sound, drops old input, prepares the screen and hands over to ChoiceLoop,
 * which draws the texts and then handles one message per pass. The same loop serves choices on the
 * text page and, in menuMode, a centred menu with its own font, colours and sounds. Arrow keys
 * only move the pointer, so lighting a choice always goes through the mouse-move message and
 * hover. The result is the index from 0, or −1 for a cancel or a right click that led away.
 */
#include "ui/choices.h"

#include "access/voicing.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "text/text_log.h"
#include "ui/draw_string.h"
#include "ui/system_menu.h"

#include <algorithm>
#include <optional>

namespace torvane::ui {

using platform::MessageKind;

namespace {

// Milliseconds between steps while an arrow key is held, so eight steps a second.
constexpr uint32_t kKeyStep = 125;

// drawAll must run before run: on the text page it fills lines_ and widest_, which choiceAt and
// draw rely on. The texts are held by reference and must outlive the loop.
class ChoiceLoop {
 public:
  ChoiceLoop(Engine& engine, const std::vector<std::string>& texts, int startColumn, int startLine)
      : engine_(engine), texts_(texts), menu_(engine.ui.choices.menuMode), startColumn_(startColumn),
        count_(static_cast<int>(texts.size())), lastKeyStep_(engine.platform.milliseconds() - kKeyStep) {
    lines_.push_back(startLine);
    for (const std::string& text : texts) longest_ = std::max(longest_, static_cast<int>(text.size()));
  }

  void drawAll() {
    for (int j = 0; j < count_; ++j) {
      if (menu_) {
        draw(j, offColour());
        continue;
      }
      int column = startColumn_, line = lines_.back();
      widest_ = std::max(widest_, drawString(engine_, texts_[static_cast<size_t>(j)], column, line, offColour()));
      lines_.push_back(line);
    }
  }

  int run() {
    host::HostState& host = engine_.host;
    loop::PlayerWait playerWait(engine_);
    while (!engine_.script.resetRequested) {
      stepWithKeys();
      // The deadline wakes the loop for the next key step even when no message arrives.
      const bool pumped = loop::pumpOneUntil(engine_, nextKeyStep());
      if (pumped && host.lastMessage == MessageKind::MouseMove) hover(choiceAt(host.clickX, host.clickY));
      if (host.clickFlag) {
        host.clickFlag = false;
        // A click picks the lit choice, not the one at the click's own position; with none lit it
        // is used up without effect.
        if (current_ >= 0) {
          playMenuVoice(engine_, menu_ ? engine_.ui.choices.menuVoices.click : engine_.ui.choices.voices.click);
          draw(current_, offColour());
          return current_;
        }
      }
      if (!menu_ && pumped && host.lastMessage == MessageKind::MouseWheel && host.lastWheelDelta > 0) {
        engine_.subroutines.lastWaitKind = script::WaitKind::Choice;
        text::lookback(engine_);
      }
      if (host.rightClickFlag || engine_.platform.isKeyHeld(platform::key::Escape)) {
        // Tests whether there is a result at all, so −1 is returned too; an empty one keeps the
        // choices up.
        if (std::optional<int> result = rightClickOrCancel()) return *result;
      }
      if (!menu_) graphics::idleTick(engine_);
    }
    // Reached only on a reset request. The 0 looks like the first choice, so callers must test
    // resetRequested before using it, as runSelect and selnumCommand do.
    return 0;
  }

 private:
  int32_t onColour() const { return menu_ ? engine_.ui.choices.menuOnColour : engine_.ui.choices.selectOnColour; }
  int32_t offColour() const { return menu_ ? engine_.ui.choices.menuOffColour : engine_.ui.choices.selectOffColour; }

  const MenuFont& menuFont() const { return engine_.ui.choices.menuFont; }
  // Two bytes take one pitchX, so half the longest text is bytes × pitchX / 4. Twelve bytes at
  // pitch 24 give 72 to each side, 248 to 392 on a 640-wide screen.
  int menuLeft() const { return engine_.script.screenWidth / 2 - menuFont().pitchX * longest_ / 4; }
  int menuRight() const { return engine_.script.screenWidth / 2 + menuFont().pitchX * longest_ / 4; }
  // Rows are stacked around the middle: four choices at pitch 30 on a 480-high screen start at
  // 180, 210, 240 and 270.
  int menuRowTop(int j) const { return engine_.script.screenHeight / 2 - (count_ / 2 - j) * menuFont().pitchY; }

  void draw(int j, int32_t colour) {
    if (menu_) {
      // A menu wider than the screen still starts on it: a pixel x of 0 would read as column 0.
      int column = -std::max(menuLeft(), 1), line = -std::max(menuRowTop(j), 1);
      drawString(engine_, texts_[static_cast<size_t>(j)], column, line, colour);
      return;
    }
    // Copies, because drawString changes both and lines_ must keep the start for the next redraw.
    int column = startColumn_, line = lines_[static_cast<size_t>(j)];
    drawString(engine_, texts_[static_cast<size_t>(j)], column, line, colour);
  }

  int choiceAt(int x, int y) const {
    const text::TextState& text = engine_.text;
    for (int j = 0; j < count_; ++j) {
      if (menu_) {
        if (x >= menuLeft() && x < menuRight() && y >= menuRowTop(j) && y < menuRowTop(j + 1)) return j;
        continue;
      }
      const int64_t left = text.textLeft + int64_t{startColumn_} * text.pitchX;
      const int64_t right = text.textLeft + (int64_t{startColumn_} + widest_) * text.pitchX;
      const int64_t top = text.textTop + int64_t{lines_[static_cast<size_t>(j)]} * text.pitchY;
      // The extra last entry of lines_ gives the final choice its bottom edge. A wrapped choice
      // can be hit on each of its lines, over the width of the widest text.
      const int64_t bottom = text.textTop + int64_t{lines_[static_cast<size_t>(j) + 1]} * text.pitchY;
      // The left edge itself is outside, which is why stepWithKeys aims one pixel to the right of
      // it.
      if (left < x && x <= right && top <= y && y < bottom) return j;
    }
    return -1;
  }

  void hover(int hit) {
    // Moving within the same choice ends here, so sound and speech come once per change.
    if (hit == current_) return;
    if (current_ >= 0) draw(current_, offColour());
    current_ = hit;
    if (hit < 0) return;
    playMenuVoice(engine_, menu_ ? engine_.ui.choices.menuVoices.over : engine_.ui.choices.voices.over);
    draw(hit, onColour());
    access::voiceHighlight(engine_, texts_[static_cast<size_t>(hit)]);
  }

  // While Up or Down is held, when it steps again.
  std::optional<uint32_t> nextKeyStep() {
    platform::Platform& platform = engine_.platform;
    if (!(platform.isKeyHeld(platform::key::Up) || platform.isKeyHeld(platform::key::Down))) return std::nullopt;
    return lastKeyStep_ + kKeyStep;
  }

  // Up and Down move the pointer; the highlight follows from its mouse-move message.
  void stepWithKeys() {
    platform::Platform& platform = engine_.platform;
    const bool up = platform.isKeyHeld(platform::key::Up), down = platform.isKeyHeld(platform::key::Down);
    if ((!up && !down) || count_ == 0) return;
    const uint32_t now = platform.milliseconds();
    // The unsigned difference stays right when the millisecond counter wraps round to 0.
    if (now - lastKeyStep_ < kKeyStep) return;
    lastKeyStep_ = now;
    // Wraps at both ends. With nothing lit, Up goes to the last choice and Down to the first; Up
    // wins if both are held.
    int target = up ? (current_ <= 0 ? count_ - 1 : current_ - 1) : (current_ + 1 >= count_ ? 0 : current_ + 1);
    if (menu_) {
      loop::movePointer(engine_, menuLeft(), menuRowTop(target));
      return;
    }
    const text::TextState& text = engine_.text;
    loop::movePointer(engine_, text.textLeft + startColumn_ * text.pitchX + 1,
                      text.textTop + lines_[static_cast<size_t>(target)] * text.pitchY);
  }

  // Gives −1 when the choice is over and no value when the player came back to it.
  std::optional<int> rightClickOrCancel() {
    host::HostState& host = engine_.host;
    // Waits for Escape to be let go, since run polls the key's state and one press would otherwise
    // count again on the next pass.
    while (engine_.platform.isKeyHeld(platform::key::Escape) && !engine_.script.resetRequested)
      loop::pumpOneUntil(engine_, std::nullopt);
    host.rightClickFlag = false;
    if (current_ >= 0) draw(current_, offColour());
    if (menu_) {
      playMenuVoice(engine_, engine_.ui.choices.menuVoices.cancel);
      return -1;
    }
    // The choice was unlit above; forgetting it lets hover light it again after the return.
    current_ = -1;
    engine_.subroutines.lastWaitKind = script::WaitKind::Choice;
    rightClick(engine_, kUserRightClick);
    if (engine_.subroutines.subroutineEntered || engine_.script.resetRequested || engine_.waits.gameLoaded) return -1;
    // Lights the choice under a resting pointer again without the player having to move it.
    if (!engine_.text.noMouseNudge) loop::postPointerMove(engine_);
    return std::nullopt;
  }

  Engine& engine_;
  const std::vector<std::string>& texts_;
  bool menu_;
  int startColumn_;
  int count_;
  std::vector<int> lines_;  // each choice's start line, then the line the last one left
  int widest_ = 0;
  int longest_ = 0;  // bytes of the longest text
  int current_ = -1;
  // A key held as the choices come up steps at once.
  uint32_t lastKeyStep_;
};

}  // namespace

// Takes over until there is a result. The list should not be empty, as there would be nothing to
// pick; offer turns such a list away beforehand.
int chooseOne(Engine& engine, const std::vector<std::string>& texts, int startColumn, int startLine) {
  ChoiceState& choices = engine.ui.choices;
  playMenuVoice(engine, choices.menuMode ? choices.menuVoices.open : choices.voices.open);
  engine.waits.systemCallReturned = false;
  engine.script.skipMode = false;
  // Stale input goes first, so what arrives while the choices come up is kept for them.
  loop::removePendingMessages(engine, [](const platform::Message& message) {
    return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
  });
  // Clicks already turned into flags are not in the message queue any more and need clearing
  // separately.
  engine.host.clearClicks();
  if (choices.menuMode) {
    showTintedScene(engine);
  } else {
    // Lives only in this block, so it is gone before run creates its own PlayerWait.
    loop::PlayerWait notWaiting(engine, false);
    const bool wasShown = engine.text.shown;
    engine.graphics.display.layerVisible = true;
    graphics::compose(engine);
    const graphics::EffectSlot& effect = engine.graphics.effects.windowEffect;
    // A text window already on screen is just refreshed; otherwise it comes in with the window
    // effect.
    if (wasShown) graphics::showInstantly(engine);
    else graphics::run_effect(engine, effect.kind, effect.duration, effect.image);
  }
  ChoiceLoop loop(engine, texts, startColumn, startLine);
  loop.drawAll();
  if (!engine.text.noMouseNudge) loop::postPointerMove(engine);
  return loop.run();
}

}  // namespace torvane::ui
