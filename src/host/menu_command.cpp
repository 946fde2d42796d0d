/*
 * Carries out menu commands by id and hands the menu bar to the platform window. menuCommand looks
 * an id up in kActions and calls that row's action; an id without a row is tried as an index into
 * the font list. Many actions change a setting together with its check mark in the engine's menu
 * state. syncMenuBar later compares the menu's revision and the kind of strip with what it gave
 * last, and converts the bar only when one of them differs.
 */
#include "host/menu_command.h"

#include "base/interface_words.h"
#include "engine/engine.h"
#include "sound/cd_player.h"
#include "host/display_mode.h"
#include "host/player_comforts.h"
#include "host/quick_keys.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "host/settings_dialogs.h"
#include "text/display.h"

#include <algorithm>
#include <iterator>

namespace torvane::host {

using namespace loop::menu_id;

namespace {

// Nothing ends here: the Close message goes to the back of the loop's queue, behind whatever
// already waits there.
void postClose(Engine& engine) {
  platform::Message close;
  close.kind = platform::MessageKind::Close;
  engine.loop.queue.push_back(close);
}

void defaultFont(Engine& engine) {
  MenuState& menu = engine.host.menu;
  engine.fonts.defaultTextFace = menu.defaultFace;
  // The old mark goes before the new one is set. When the default font is already the checked item
  // both ids are equal, and the reverse order would leave no mark at all.
  setChecked(menu.bar, menu.checkedFontItem, false);
  setChecked(menu.bar, DefaultFont, true);
  menu.checkedFontItem = DefaultFont;
  ++menu.revision;
}

void skip(Engine& engine) {
  const text::TextState& text = engine.text;
  // With the read-skip stop on, skipping never starts on text not yet read.
  if (text.readSkipStop && text.readFlagsOn && !text::isStatementRead(engine, engine.script.cursor)) return;
  engine.script.skipMode = true;
  // Cleared because an earlier skipOverRead may have left it set, which would hold this skip to
  // read text.
  engine.script.skipOverReadOnly = false;
}

// The skip mode that stops at the first unread text as well as at the next choice; it starts
// only in read text. Without read flags (no kidokuskip) nothing counts as read.
void skipOverRead(Engine& engine) {
  if (!engine.text.readFlagsOn || !engine.text.runningStatementWasRead) return;
  engine.script.skipMode = true;
  engine.script.skipOverReadOnly = true;
}

void muteWhenInactive(Engine& engine) {
  HostState& host = engine.host;
  host.muteWhenInactive = !host.muteWhenInactive;
  setChecked(host.menu.bar, MuteWhenInactive, host.muteWhenInactive);
  ++host.menu.revision;
  // Applied at once; otherwise the new setting would not reach the sound output until the focus
  // next changed.
  applyFocusMute(engine);
}

void clickPage(Engine& engine) {
  // During such a wait the command is dropped whole, so the check mark and the flag still agree.
  if (engine.waits.autoClick) return;
  checkOneOf(engine, ClickPage, {ClickDefault});
  engine.text.clickPage = true;
}

void clickDefault(Engine& engine) {
  checkOneOf(engine, ClickDefault, {ClickPage});
  engine.text.clickPage = false;
}

void menuSpeed(Engine& engine, int speed) {
  // The speed is an offset from TextSlow, so the three ids must be consecutive: speed 2 gives
  // TextFast. The chosen id is also in the list to uncheck, so this relies on checkOneOf setting
  // its mark last.
  checkOneOf(engine, TextSlow + speed, {TextSlow, TextMiddle, TextFast});
  engine.text.menuSpeed = speed;
}

void soundEffects(Engine& engine, bool on) {
  checkOneOf(engine, on ? WaveOn : WaveOff, {on ? WaveOff : WaveOn});
  engine.sound.switches.soundEffectsOn = on;
}

void cdAudioSwitch(Engine& engine, bool on) {
  checkOneOf(engine, on ? CdOn : CdOff, {on ? CdOff : CdOn});
  // The sound:: prefix matters: without it this function would call itself without end.
  sound::cdAudioSwitch(engine, on);
}

void readSkipStop(Engine& engine, bool on) {
  checkOneOf(engine, on ? ReadSkipStopOn : ReadSkipStopOff, {on ? ReadSkipStopOff : ReadSkipStopOn});
  engine.text.readSkipStop = on;
}

void confirmReset(Engine& engine) {
  // A yes only raises a request flag; the script state is not touched from inside the menu
  // command.
  if (loop::askYesNo(engine, "リセットしますか？", "リセット確認")) engine.script.resetRequested = true;
}

void fontItem(Engine& engine, int id) {
  MenuState& menu = engine.host.menu;
  // A font's id is its index in fontList: with fontCount 3, ids 0 to 2 pass unless their entry is
  // empty. The range test must come first, since any unknown command id ends up here.
  if (id < 0 || id >= menu.fontCount || menu.fontList[id].empty()) return;
  engine.fonts.defaultTextFace = menu.fontList[id];
  setChecked(menu.bar, menu.checkedFontItem, false);
  setChecked(menu.bar, id, true);
  menu.checkedFontItem = id;
  ++menu.revision;
}

struct CommandAction {
  int id;
  void (*action)(Engine&);
};

// The first row with the id wins and hides a font item of the same number, so ids here must stay
// outside 0 to 179, the range of the font list. ToggleFullScreen posts Window or Full as a new
// command instead of switching directly.
constexpr CommandAction kActions[] = {
    {End, postClose},
    {Full, enterFullScreen},
    {Window, leaveFullScreen},
    {DefaultFont, defaultFont},
    {Version, versionItem},
    {Skip, skip},
    {ClickPage, clickPage},
    {ClickDefault, clickDefault},
    {TextSlow, [](Engine& engine) { menuSpeed(engine, 0); }},
    {TextMiddle, [](Engine& engine) { menuSpeed(engine, 1); }},
    {TextFast, [](Engine& engine) { menuSpeed(engine, 2); }},
    {WaveOn, [](Engine& engine) { soundEffects(engine, true); }},
    {WaveOff, [](Engine& engine) { soundEffects(engine, false); }},
    {Auto, [](Engine& engine) { engine.script.autoMode = true; }},
    {CdDrive, cdDriveDialog},
    {CdOn, [](Engine& engine) { cdAudioSwitch(engine, true); }},
    {CdOff, [](Engine& engine) { cdAudioSwitch(engine, false); }},
    {VolumeDialog, volumeDialog},
    {ReadSkipStopOn, [](Engine& engine) { readSkipStop(engine, true); }},
    {ReadSkipStopOff, [](Engine& engine) { readSkipStop(engine, false); }},
    {Reset, confirmReset},
    {ToggleFullScreen, [](Engine& engine) { loop::postMenuCommand(engine, engine.host.fullScreen ? Window : Full); }},
    {TextSpeedDialog, textSpeedDialog},
    {AutoSpeedDialog, autoSpeedDialog},
    {SkipOverRead, skipOverRead},
    {MuteWhenInactive, muteWhenInactive},
    {StepBack, stepBackItem},
    {QuickSave, quickSaveItem},
    {QuickLoad, quickLoadItem},
    {Resume, resumeItem},
};

platform::MenuEntry toEntry(const MenuItem& item) {
  // A standard item's word takes precedence over its caption; only items without one have their
  // Shift-JIS caption converted to UTF-8.
  const std::string caption =
      item.word.empty() ? base::scriptToUtf8(item.caption) : std::string(base::interfaceWord(item.word));
  platform::MenuEntry entry{caption, item.commandId, item.checked, item.popup, {}};
  // Recursion copies popups to whatever depth insertmenu has nested them.
  for (const MenuItem& inner : item.items) entry.items.push_back(toEntry(inner));
  return entry;
}

}  // namespace

// The text field of this engine takes its characters through the keyboard focus and never
// sends the command id 1, so the id 1 is always the second font item.
void menuCommand(Engine& engine, int commandId) {
  auto found = std::find_if(std::begin(kActions), std::end(kActions),
                            [&](const CommandAction& row) { return row.id == commandId; });
  if (found != std::end(kActions)) {
    found->action(engine);
    return;
  }
  fontItem(engine, commandId);
}

void syncMenuBar(Engine& engine) {
  HostState& host = engine.host;
  using platform::MenuStrip;
  // A bar that is not shown at all outranks full screen, so Empty is given only for a bar that
  // would otherwise be visible.
  const MenuStrip strip = !menuShown(engine)                               ? MenuStrip::None
                          : host.fullScreen && host.menuOffForFullScreen ? MenuStrip::Empty
                                                                         : MenuStrip::Shown;
  // The strip is compared as well because it can change, as on entering full screen, while the
  // items stay the same.
  if (host.menu.revision == host.menuRevisionGiven && strip == host.menuStripGiven) return;
  host.menuRevisionGiven = host.menu.revision;
  host.menuStripGiven = strip;
  std::vector<platform::MenuEntry> entries;
  for (const MenuItem& item : host.menu.bar) entries.push_back(toEntry(item));
  engine.platform.setMenuBar(entries, strip);
}

}  // namespace torvane::host
