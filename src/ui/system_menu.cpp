/*
 * Carries out what a right click or a systemcall asks for: the menu, the slot screen, the yes/no
 * question, the backlog and the hiding of the text window. rightClick picks the route from the
 * mode and the code, and a Handler keeps the page as it was, runs the action and puts the page
 * back. Questions and slots are both a MenuList, whose loop turns pointer, keys and clicks into an
 * index. While menuMode is set, strings use the menu font and a second rightClick is refused. A
 * reset is only flagged in resetRequested; the loops watch it and unwind, and the code above them
 * performs it.
 */
#include "ui/system_menu.h"

#include "access/voicing.h"
#include "base/interface_words.h"
#include "base/cp932.h"
#include "base/scoped_value.h"
#include "base/sjis_text.h"
#include "base/exit_status.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "engine/engine.h"
#include "save/save_game.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "script/error.h"
#include "script/labels.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "ui/choices.h"
#include "ui/draw_string.h"
#include "ui/slot_files.h"

#include <algorithm>
#include <functional>

namespace torvane::ui {

using base::sjis;
using platform::MessageKind;

namespace {

// Milliseconds between two steps while an arrow key is held.
constexpr uint32_t kKeyStep = 125;

// The key is polled, not taken from a message, so without this wait one press would also cancel
// the screen that comes next.
void waitForEscapeRelease(Engine& engine) {
  while (engine.platform.isKeyHeld(platform::key::Escape) && !engine.script.resetRequested)
    loop::pumpOneUntil(engine, std::nullopt);
}

// A column of entries drawn with the menu font that the pointer, the arrow keys, a click and
// Return work on: the yes/no question and the slot screen.
struct ListEntry {
  std::string text;
  // Screen pixels, at least 1: draw() passes them negated, and drawString would read 0 as a text
  // cell.
  int x = 0;
  int y = 0;
  int width = 0;  // the hit area reaches from (x, y) over width × height pixels
  int height = 0;
  int32_t colour = 0;  // when not highlighted
};

// previous and next are also called with −1, when no entry is lit, and must give a valid index
// even then. canPick and pickVoice only receive the index of a lit entry.
struct ListRules {
  std::function<int(int)> previous;  // Left and Up
  std::function<int(int)> next;      // Right and Down
  bool horizontalKeys = false;       // Left and Right count as well as Up and Down
  std::function<bool(int)> canPick;  // false: the invalid voice instead
  std::function<const std::string&(int)> pickVoice;
};

// Both are negative, so a caller that needs only "nothing picked" tests for less than 0.
constexpr int kCancelled = -1;
constexpr int kResetRequested = -2;

// Only hover() changes which entry is lit. The arrow keys move the pointer onto an entry, and the
// pointer move that follows lights it, so mouse and keys cannot disagree. The rules may hold
// references, and what these refer to must outlive the list.
class MenuList {
 public:
  MenuList(Engine& engine, std::vector<ListEntry> entries, ListRules rules)
      : engine_(engine), entries_(std::move(entries)), rules_(std::move(rules)) {}

  void drawAll() {
    for (size_t i = 0; i < entries_.size(); ++i) draw(static_cast<int>(i), entries_[i].colour);
  }

  // Each round steps with the keys, waits for one message, then looks at pointer, click and cancel
  // in that order. A click therefore applies to the entry lit by the latest move. Leaves with the
  // picked index, kCancelled or kResetRequested.
  int run() {
    host::HostState& host = engine_.host;
    const MenuVoices& voices = engine_.ui.choices.menuVoices;
    loop::PlayerWait playerWait(engine_);
    while (!engine_.script.resetRequested) {
      stepWithKeys();
      // The time limit wakes the loop for the next step of a held arrow, even if no message
      // arrives.
      const bool pumped = loop::pumpOneUntil(engine_, nextKeyStep());
      if (pumped && host.lastMessage == MessageKind::MouseMove) hover(entryAt(host.clickX, host.clickY));
      if (host.clickFlag) {
        // Taken off before the checks, so a click beside the entries or on a refused one is used
        // up and the list stays open.
        host.clickFlag = false;
        if (current_ >= 0 && rules_.canPick(current_)) {
          playMenuVoice(engine_, rules_.pickVoice(current_));
          draw(current_, entries_[static_cast<size_t>(current_)].colour);
          return current_;
        }
        if (current_ >= 0) playMenuVoice(engine_, voices.invalid);
      }
      if (host.rightClickFlag || engine_.platform.isKeyHeld(platform::key::Escape)) {
        // Returns at once after a right click, unless Escape is held too.
        waitForEscapeRelease(engine_);
        host.rightClickFlag = false;
        if (!voices.cancel.empty()) {
          if (current_ >= 0) draw(current_, entries_[static_cast<size_t>(current_)].colour);
          playMenuVoice(engine_, voices.cancel);
        }
        return kCancelled;
      }
    }
    return kResetRequested;
  }

 private:
  void draw(int i, int32_t colour) {
    const ListEntry& entry = entries_[static_cast<size_t>(i)];
    int column = -entry.x, line = -entry.y;
    drawString(engine_, entry.text, column, line, colour);
  }

  // The far edges are exclusive: x 100 with width 50 covers 100 to 149. Where areas overlap, the
  // first entry wins; −1 means none is hit.
  int entryAt(int x, int y) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const ListEntry& entry = entries_[i];
      if (x >= entry.x && x < entry.x + entry.width && y >= entry.y && y < entry.y + entry.height)
        return static_cast<int>(i);
    }
    return -1;
  }

  // Moves inside the same entry do nothing, so the voice sounds once per entry and not per pixel.
  // The old entry is redrawn unlit before the new one is lit; a hit of −1 just leaves none lit.
  void hover(int hit) {
    if (hit == current_) return;
    if (current_ >= 0) draw(current_, entries_[static_cast<size_t>(current_)].colour);
    current_ = hit;
    if (hit < 0) return;
    playMenuVoice(engine_, engine_.ui.choices.menuVoices.over);
    draw(hit, engine_.ui.choices.menuOnColour);
    access::voiceHighlight(engine_, entries_[static_cast<size_t>(hit)].text);
  }

  bool backHeld() {
    platform::Platform& platform = engine_.platform;
    return platform.isKeyHeld(platform::key::Up) || (rules_.horizontalKeys && platform.isKeyHeld(platform::key::Left));
  }
  bool forwardHeld() {
    platform::Platform& platform = engine_.platform;
    return platform.isKeyHeld(platform::key::Down) ||
           (rules_.horizontalKeys && platform.isKeyHeld(platform::key::Right));
  }

  // While an arrow is held, when it steps again.
  std::optional<uint32_t> nextKeyStep() {
    // With no step taken yet or no arrow down there is nothing to time, and the wait lasts until a
    // message comes.
    if (!lastKeyStep_ || !(backHeld() || forwardHeld())) return std::nullopt;
    return *lastKeyStep_ + kKeyStep;
  }

  void stepWithKeys() {
    platform::Platform& platform = engine_.platform;
    const bool back = backHeld();
    const bool forward = forwardHeld();
    // The empty check guards the indexing below, as the rules would still give an index for an
    // empty list.
    if ((!back && !forward) || entries_.empty()) return;
    const uint32_t now = platform.milliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // is 32, still under 125. The time of the last step is kept after release, so quick taps are
    // held to the same pace.
    if (lastKeyStep_ && now - *lastKeyStep_ < kKeyStep) return;
    lastKeyStep_ = now;
    // Back wins when both directions are held. The target is the entry's top left corner, which
    // lies inside its hit area.
    const ListEntry& target = entries_[static_cast<size_t>(back ? rules_.previous(current_) : rules_.next(current_))];
    loop::movePointer(engine_, target.x, target.y);
  }

  Engine& engine_;
  std::vector<ListEntry> entries_;
  ListRules rules_;
  int current_ = -1;
  std::optional<uint32_t> lastKeyStep_;
};

int byteLength(const std::string& text) { return static_cast<int>(text.size()); }

// Centred on the screen: the x where a text of that many bytes starts, at least 1.
int centredX(const Engine& engine, int bytes) {
  // Two bytes make one character of pitchX, so half the text is bytes × pitchX / 4. On a 640 pixel
  // screen, 20 bytes at pitch 26 start at 320 − 130 = 190. The lower bound keeps the negated value
  // a pixel position for drawString.
  return std::max(engine.script.screenWidth / 2 - bytes * engine.ui.choices.menuFont.pitchX / 4, 1);
}

// Packs the window's text colour as 0xRRGGBB, the form drawString takes.
int32_t textColour(const Engine& engine) {
  const text::TextColour& colour = engine.text.colour;
  return colour.red << 16 | colour.green << 8 | colour.blue;
}

// Before a new screen of the menu: the tinted scene again, or, outside the menu, the window.
void prepareScreen(Engine& engine) {
  // Nothing is painted yet; the next drawString sees the flag and shows the tinted scene first.
  if (engine.ui.choices.menuMode) {
    engine.ui.choices.tintPending = true;
    return;
  }
  loop::PlayerWait notWaiting(engine, false);
  graphics::compose(engine);
  const text::TextState& text = engine.text;
  graphics::showInstantly(engine, graphics::ClipRect{text.windowLeft, text.windowTop, text.windowRight,
                                                            text.windowBottom});
}

// "Slot 3 …にセーブします。よろしいですか？", or in English "Save to Slot 3 …?".
std::string slotQuestion(const std::string& label, bool saving) {
  if (base::interfaceLanguage() == base::InterfaceLanguage::English)
    return sjis(saving ? "Save to " : "Load ") + label + "?";
  return label + sjis(saving ? "にセーブします。よろしいですか？" : "をロードします。よろしいですか？");
}

std::string slotLabel(const Engine& engine, int slot, const SlotSummary& summary) {
  const SystemMenuState& menu = engine.ui.menu;
  std::string label = menu.slotName;
  // Keeps all labels equally long up to the date. With 12 slots, slot 3 gets a space and one
  // digit, slot 12 two digits, 4 bytes either way. chooseSlot relies on this when it cuts labels
  // and when it sizes the rows by the first one.
  if (menu.slotCount > 9 && slot <= 9) label += sjis("　");
  label += base::fullWidthDigits(std::to_string(slot)) + sjis("　");
  label += summary.exists ? summary.dateText : base::interfaceText("－－－－－－－－－－－－");
  return label;
}

// The handler's own run: what it found and what it puts back when it ends.
class Handler {
 public:
  // Must be built before anything of the menu is drawn, since it records the page to return to.
  // The layers go to engine.ui.menu.backup, which is shared, so only one Handler may be at work;
  // the menuMode check in rightClick sees to that.
  explicit Handler(Engine& engine)
      : engine_(engine), layerVisibleBefore_(engine.graphics.display.layerVisible), shownBefore_(engine.text.shown) {
    engine.ui.menu.backup = text::pageLayers(engine);
  }

  // For kUserRightClick the player picks the action from the list; any other code is the action
  // itself. It goes round again only when runAction returns true, which happens after an
  // unconfirmed question opened from the menu.
  void menuLoop(int code) {
    const bool fromMenu = code == kUserRightClick;
    while (true) {
      engine_.text.shown = false;
      int action = code;
      if (fromMenu) {
        // Done on every round, because a question asked before has left its text in the layers.
        text::pageLayers(engine_).clear();
        std::vector<std::string> texts;
        for (const MenuEntry& entry : engine_.ui.menu.entries) texts.push_back(entry.text);
        engine_.ui.choices.tintPending = true;
        const int picked = chooseOne(engine_, texts, 0, 0);
        // Leaves without restoring the page, as the reset is about to replace it.
        if (engine_.script.resetRequested) return;
        // Covers cancelling, and keeps the index within the entries read below.
        if (picked < 0 || picked >= static_cast<int>(texts.size())) {
          restoreScreen();
          return;
        }
        action = engine_.ui.menu.entries[static_cast<size_t>(picked)].code;
      }
      if (!runAction(action, fromMenu)) return;
    }
  }

  // Hides the window with its own effect, waits for a click, Space or Escape, and brings it back
  // with the same effect. On a reset it returns early with the window still hidden.
  void windowErase() {
    Engine& engine = engine_;
    graphics::DisplaySettings& display = engine.graphics.display;
    const bool layerVisible = display.layerVisible;
    display.layerVisible = false;
    // Raised for this one compose only and lowered before the effect, so the compose at the end
    // shows the overlays again.
    display.hideOverlaysOnErase = engine.text.hideOverlaysOnErase;
    text::setChipsVisible(engine, 0);
    graphics::compose(engine);
    display.hideOverlaysOnErase = false;
    runWindowEffect();
    // Clicks made while the effect ran would otherwise bring the window straight back.
    loop::removePendingMessages(engine, [](const platform::Message& message) {
      return message.kind == MessageKind::LeftButtonDown || message.kind == MessageKind::LeftButtonUp;
    });
    host::HostState& host = engine.host;
    host.rightClickFlag = false;
    {
      loop::PlayerWait playerWait(engine);
      auto ended = [&] {
        return host.clickFlag || host.rightClickFlag || engine.platform.isKeyHeld(platform::key::Space) ||
               engine.platform.isKeyHeld(platform::key::Escape);
      };
      // The tick after the ending message could take in input meant for the wait that follows.
      while (!ended()) {
        if (engine.script.resetRequested) return;
        loop::pumpOneUntil(engine, std::nullopt);
        if (ended()) break;
        graphics::idleTick(engine);
      }
    }
    // The key that ended the wait must be up again before the script goes on, or its next wait
    // would see the same press.
    while ((engine.platform.isKeyHeld(platform::key::Space) || engine.platform.isKeyHeld(platform::key::Escape)) &&
           !engine.script.resetRequested)
      loop::pumpOneUntil(engine, std::nullopt);
    host.clearClicks();
    // Visibility and chips are set before composing, so that the effect runs towards a picture
    // that includes them.
    display.layerVisible = layerVisible;
    loop::removePendingMessages(engine,
                                [](const platform::Message& message) { return message.kind == MessageKind::LeftButtonUp; });
    text::setChipsVisible(engine, 1);
    graphics::compose(engine);
    runWindowEffect();
  }

 private:
  // The window's own effects are not the player's to answer.
  void runWindowEffect() {
    loop::PlayerWait notWaiting(engine_, false);
    const graphics::EffectSlot& effect = engine_.graphics.effects.windowEffect;
    graphics::run_effect(engine_, effect.kind, effect.duration, effect.image);
  }

  // Changes state only and paints nothing. Window erase needs it this way, because its own effect
  // must start from the restored page.
  void restoreLayers() {
    text::pageLayers(engine_) = engine_.ui.menu.backup;
    engine_.graphics.display.layerVisible = layerVisibleBefore_;
    engine_.text.shown = shownBefore_;
  }

  // The page as it was before the menu, in one step.
  void restoreScreen() {
    restoreLayers();
    refresh();
  }

  void refresh() {
    loop::PlayerWait notWaiting(engine_, false);
    graphics::compose(engine_);
    graphics::showInstantly(engine_);
  }

  // Whether the menu comes back.
  bool runAction(int action, bool fromMenu) {
    // Returns true to show the menu again and false when the handler is finished. Cases that put
    // the page back themselves do so before returning false.
    switch (action) {
      case kLookback:
        restoreScreen();
        if (text::lookback(engine_) == 0) refresh();
        return false;
      case kWindowErase:
        restoreLayers();
        // There is no window to hide, so only the menu is wiped from the screen.
        if (!shownBefore_) {
          refresh();
          return false;
        }
        windowErase();
        return false;
      case kLoad:
      case kSave:
        saveOrLoad(action == kSave);
        return false;
      case kReset:
        // Only 1 is a yes; 0 is a no, and −1 a cancel or a reset.
        if (askYesNo(engine_, base::interfaceText("リセットします。よろしいですか？")) == 1) {
          engine_.script.resetRequested = true;
          return false;
        }
        return notConfirmed(fromMenu);
      case kSkip:
        loop::postMenuCommand(engine_, loop::menu_id::Skip);
        restoreScreen();
        return false;
      case kResetWithBox:
        if (askWithSystemBox()) {
          engine_.script.resetRequested = true;
          return false;
        }
        restoreScreen();
        return false;
      case kEnd:
        text::pageLayers(engine_).clear();
        // Leaves by exception, so the scoped flags of the callers are put back while the stack
        // unwinds.
        if (askYesNo(engine_, base::interfaceText("終了します。よろしいですか？")) == 1) throw base::ProgramExit{base::ExitStatus::Normal};
        return notConfirmed(fromMenu);
      case kSaveDialog:
      case kLoadDialog:
        // The dialog only opens and closes: its list stays empty and nothing is saved or loaded.
        (action == kSaveDialog ? engine_.hooks.ui.openSaveDialog : engine_.hooks.ui.openLoadDialog)(engine_);
        restoreScreen();
        return false;
      default:
        // Codes without a case of their own end on a fresh page with the window hidden; the backup
        // is not put back.
        text::newPage(engine_);
        engine_.graphics.display.layerVisible = false;
        engine_.text.shown = false;
        refresh();
        return false;
    }
  }

  // A no leads back to the menu if the question came from there. After a systemcall there is no
  // menu to return to, so the page is restored.
  bool notConfirmed(bool fromMenu) {
    if (fromMenu) return true;
    restoreScreen();
    return false;
  }

  bool askWithSystemBox() { return loop::askYesNo(engine_, "タイトルに戻ります。よろしいですか？", "タイトルに戻る"); }

  // Alternates between slot screen and question until one is settled: a no, or cancelling the
  // question, returns to the slots, while cancelling the slots ends the action.
  void saveOrLoad(bool saving) {
    while (true) {
      text::pageLayers(engine_).clear();
      const SlotChoice slot = chooseSlot(engine_, saving);
      // Tested before the index, since a reset also comes back as a negative one.
      if (engine_.script.resetRequested) return;
      if (slot.index < 0) {
        restoreScreen();
        return;
      }
      const std::string question = slotQuestion(slot.label, saving);
      text::pageLayers(engine_).clear();
      const int answer = askYesNo(engine_, question);
      if (engine_.script.resetRequested) return;
      if (answer != 1) continue;
      if (saving) {
        // The index counts from 0 and slots from 1, so index 2 is slot 3.
        save::warnIfNotWritten(save::saveGame(engine_, slot.index + 1));
        restoreScreen();
      } else if (save::loadGame(engine_, slot.index + 1)) {
        // The page now belongs to the loaded game, so the backup must not be written over it. The
        // flag tells the waits that a load took place.
        engine_.waits.gameLoaded = true;
      } else {
        restoreScreen();
      }
      return;
    }
  }

  Engine& engine_;
  bool layerVisibleBefore_;
  bool shownBefore_;
};

// Pushes the cursor before the jump changes it, so the subroutine can return to the place where
// the click came.
void callRightClickSubroutine(Engine& engine) {
  engine.callStack.push(engine.script.cursor, "rgosub処理のせいでスタックが溢れました。");
  engine.subroutines.subroutineEntered = true;
  script::jumpToLabel(engine, engine.subroutines.rightClickLabel);
}

}  // namespace

// The order of the tests matters: modes 2 and −1 settle the matter whatever the code is, and only
// then do the menu and the single actions get their turn.
void rightClick(Engine& engine, int code) {
  const int mode = engine.subroutines.rightClickMode;
  if (engine.ui.choices.menuMode) return;
  // roff and rmode 0 block only the player's click, not the actions a script asks for.
  if (code == kUserRightClick && (mode == -2 || engine.ui.menu.rightClickEnabled == 0)) return;
  // menuMode is set for exactly as long as the handler runs.
  base::ScopedValue menuMode(engine.ui.choices.menuMode, true);
  if (mode == 2) {
    if (code == kUserRightClick) callRightClickSubroutine(engine);
    return;
  }
  if (mode == -1) {
    text::lookback(engine);
    return;
  }
  if (mode == 1 || code >= 0) {
    Handler(engine).menuLoop(code);
    return;
  }
  // What is left is a negative code in a mode without a route above: the window is hidden, if
  // there is one to hide.
  if (engine.text.shown) Handler(engine).windowErase();
}

// Gives 1 for yes, 0 for no and −1 for cancel or reset; a caller that must tell the last two apart
// looks at resetRequested.
int askYesNo(Engine& engine, const std::string& question) {
  engine.host.clearClicks();  // before the screen is drawn: what arrives meanwhile is kept for it
  prepareScreen(engine);
  engine.script.skipMode = false;
  engine.graphics.display.layerVisible = true;
  engine.text.shown = true;
  const MenuFont& font = engine.ui.choices.menuFont;
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  // The question stands one line above the middle and the answers one below: at height 480 and
  // pitch 26, y is 214 and 266.
  int column = -centredX(engine, byteLength(question)), line = -(height / 2 - font.pitchY);
  drawString(engine, question, column, line, textColour(engine));
  playMenuVoice(engine, engine.ui.choices.menuVoices.open);
  const int top = height / 2 + font.pitchY;
  const int32_t off = engine.ui.choices.menuOffColour;
  // At width 640 and pitch 26 the first answer covers x 216 to 293 and the second 372 to 449.
  std::vector<ListEntry> entries{
      {base::interfaceText("はい"), width / 2 - 4 * font.pitchX, top, 3 * font.pitchX, engine.text.pitchY, off},
      {base::interfaceText("いいえ"), width / 2 + 2 * font.pitchX, top, 3 * font.pitchX, engine.text.pitchY, off},
  };
  const MenuVoices& voices = engine.ui.choices.menuVoices;
  // With nothing lit, the back keys go to yes and the forward keys to no; after that each step
  // changes sides.
  ListRules rules{[](int current) { return current == 0 ? 1 : 0; }, [](int current) { return current == 1 ? 0 : 1; },
                  true, [](int) { return true; },
                  [&voices](int i) -> const std::string& { return i == 0 ? voices.yes : voices.no; }};
  MenuList list(engine, std::move(entries), std::move(rules));
  list.drawAll();
  // Lets an answer that already lies under the pointer light up without the player moving it.
  if (!engine.text.noMouseNudge) loop::postPointerMove(engine);
  const int picked = list.run();
  if (picked < 0) return -1;
  return picked == 0 ? 1 : 0;
}

SlotChoice chooseSlot(Engine& engine, bool saving) {
  engine.host.clearClicks();
  prepareScreen(engine);
  engine.graphics.display.layerVisible = true;
  engine.text.shown = true;
  const SystemMenuState& menu = engine.ui.menu;
  const MenuFont& font = engine.ui.choices.menuFont;
  const int n = menu.slotCount, height = engine.script.screenHeight;
  const std::string& title = saving ? menu.saveTitle : menu.loadTitle;
  // The title stands two lines above the first slot: for 9 slots, height 480 and pitch 26, at 240
  // − 130 = 110 with the slots from 240 − 78 = 162.
  int column = -centredX(engine, byteLength(title)), line = -std::max(height / 2 - (n / 2 + 1) * font.pitchY, 1);
  drawString(engine, title, column, line, textColour(engine));
  playMenuVoice(engine, engine.ui.choices.menuVoices.open);

  std::vector<ListEntry> entries;
  std::vector<bool> exists;
  for (int slot = 1; slot <= n; ++slot) {
    const SlotSummary summary = slotSummary(engine, slot);
    exists.push_back(summary.exists);
    // Position and width stay 0 until the loop below, as they depend on the first label.
    entries.push_back({slotLabel(engine, slot, summary), 0, 0, 0, font.pitchY,
                       summary.exists ? engine.ui.choices.menuOffColour : engine.ui.choices.menuEmptyColour});
  }
  if (!entries.empty()) {
    const int left = centredX(engine, byteLength(entries.front().text));
    const int right = engine.script.screenWidth / 2 + byteLength(entries.front().text) * font.pitchX / 4;
    const int top = std::max(height / 2 - (n / 2 - 1) * font.pitchY, 1);
    for (size_t j = 0; j < entries.size(); ++j) {
      entries[j].x = left;
      entries[j].y = top + static_cast<int>(j) * font.pitchY;
      entries[j].width = right - left + 1;
    }
  }
  // Steps wrap at both ends, and with nothing lit they start at the last or first slot. An empty
  // slot can be picked for saving but not for loading.
  ListRules rules{[n](int current) { return current <= 0 ? n - 1 : current - 1; },
                  [n](int current) { return current + 1 >= n ? 0 : current + 1; }, false,
                  [saving, &exists](int i) { return saving || exists[static_cast<size_t>(i)]; },
                  [&engine](int) -> const std::string& { return engine.ui.choices.menuVoices.click; }};
  // Taken before the entries are moved into the list, as the picked label is needed afterwards.
  std::vector<std::string> labels;
  for (const ListEntry& entry : entries) labels.push_back(entry.text);
  MenuList list(engine, std::move(entries), std::move(rules));
  list.drawAll();
  if (!engine.text.noMouseNudge) loop::postPointerMove(engine);
  const int picked = list.run();
  if (picked < 0) return {};
  // Keeps the name and number and drops the date: a 6-byte name with 12 slots gives 10 bytes.
  const size_t prefix = menu.slotName.size() + (n > 9 ? 4 : 2);
  return {picked, labels[static_cast<size_t>(picked)].substr(0, prefix)};
}

// The words come second, since the assignment clears the whole menu and choice state.
void setMenuEngineStartValues(Engine& engine) {
  engine.ui = {};
  setSlotScreenWords(engine);
}

// Replaces whatever savename had stored and leaves the rest of the menu state alone.
void setSlotScreenWords(Engine& engine) {
  engine.ui.menu.saveTitle = base::interfaceText("＜セーブ＞");
  engine.ui.menu.loadTitle = base::interfaceText("＜ロード＞");
  engine.ui.menu.slotName = base::interfaceText("しおり");
}

}  // namespace torvane::ui
