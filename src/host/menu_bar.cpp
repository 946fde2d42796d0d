/*
 * Builds the menu bar as a tree of items and popups, and finds, ticks, adds and removes entries in
 * it by command id. The tree lives in the host's `MenuState`; `revision` is raised after changes
 * so that a difference from the revision last given to the window can be noticed. At the start of
 * a game the bar is either a rebuilt one, which is installed and has its ticks brought in line
 * with the engine's settings, or the present one, which is trimmed. Font items use their index in
 * `fontList` as command id, so ids from 0 up belong to fonts.
 */
#include "host/menu_bar.h"

#include "engine/engine.h"
#include "loop/message_pump.h"
#include "loop/menu_ids.h"
#include "text/font_match.h"

#include <algorithm>

namespace torvane::host {

using base::sjis;

namespace {

MenuItem item(const char* captionUtf8, int commandId, bool checked = false) {
  return MenuItem{sjis(captionUtf8), commandId, checked, false, {}};
}

// A popup carries command id 0, which is also the id of the first listed font. Searches therefore
// have to test `popup` before they compare ids.
MenuItem popup(const char* captionUtf8, MenuLevel items) {
  return MenuItem{sjis(captionUtf8), 0, false, true, std::move(items)};
}

// Depth first, with a popup visited before its own items. The visitor must not add or remove
// entries, as the loops hold iterators into the levels.
template <typename Visit>
void forEachItem(MenuLevel& level, const Visit& visit) {
  for (MenuItem& entry : level) {
    visit(entry);
    if (entry.popup) forEachItem(entry.items, visit);
  }
}

// Returns the first match in menu order, or null. The pointer is good only until the level that
// holds the item changes.
const MenuItem* findItem(const MenuLevel& level, int commandId) {
  for (const MenuItem& entry : level) {
    if (!entry.popup && entry.commandId == commandId) return &entry;
    if (entry.popup)
      if (const MenuItem* found = findItem(entry.items, commandId)) return found;
  }
  return nullptr;
}

// The popup that holds the default-font item directly.
MenuLevel* fontPopupOf(MenuLevel& level) {
  for (MenuItem& entry : level) {
    if (!entry.popup) continue;
    // Only direct items count, so a popup that merely contains the font popup is not taken for it;
    // the search then goes down into it.
    bool holdsDefault = std::any_of(entry.items.begin(), entry.items.end(), [](const MenuItem& inner) {
      return !inner.popup && inner.commandId == loop::menu_id::DefaultFont;
    });
    if (holdsDefault) return &entry.items;
    if (MenuLevel* found = fontPopupOf(entry.items)) return found;
  }
  return nullptr;
}

}  // namespace

// The ticks here are starting values. `trimStandardMenu` expects the volume dialog as the third
// item of its popup and looks only at the first ten places of the bar, so reordering entries
// affects it.
MenuLevel standardMenu() {
  using namespace loop::menu_id;
  return {
      popup("画面", {item("フルスクリーン", Full), item("ウィンドウ", Window, true)}),
      popup("フォント", {item("デフォルト", DefaultFont)}),
      popup("表示形式", {item("デフォルト", ClickDefault, true), item("一ページごと", ClickPage)}),
      popup("文字速度", {item("低速", TextSlow), item("普通", TextMiddle, true), item("高速", TextFast)}),
      popup("ボリューム", {item("オン", WaveOn, true), item("オフ", WaveOff), item("ボリューム", VolumeDialog),
                          item("非アクティブ時は消音", MuteWhenInactive)}),
      item("選択肢まで進む", Skip),
      item("オートモード", Auto),
      popup("プレイ", {item("一つ前に戻る (Backspace)", StepBack), item("クイックセーブ (F5)", QuickSave),
                       item("クイックロード (F9)", QuickLoad), item("前回の続きから", Resume)}),
      popup("CD-DA", {item("演奏ドライブ選択", CdDrive),
                      popup("CD-DA再生", {item("オン", CdOn, true), item("オフ", CdOff)})}),
      item("バージョン情報", Version),
      item("終了", End),
  };
}

// Changes every item with this id, at any depth, and does nothing when there is none. It leaves
// `revision` alone, so that is up to the caller.
void setChecked(MenuLevel& level, int commandId, bool checked) {
  forEachItem(level, [&](MenuItem& entry) {
    if (!entry.popup && entry.commandId == commandId) entry.checked = checked;
  });
}

bool isChecked(const MenuLevel& level, int commandId) {
  const MenuItem* found = findItem(level, commandId);
  return found && found->checked;
}

bool containsItem(const MenuLevel& level, int commandId) { return findItem(level, commandId) != nullptr; }

// Clears the others before setting `on`, so `on` ends up ticked even if it is also listed in
// `off`.
void checkOneOf(Engine& engine, int on, std::initializer_list<int> off) {
  MenuState& menu = engine.host.menu;
  for (int id : off) setChecked(menu.bar, id, false);
  setChecked(menu.bar, on, true);
  ++menu.revision;
}

void enumerateFonts(Engine& engine, MenuLevel& popupItems) {
  MenuState& menu = engine.host.menu;
  menu.fontCount = 0;
  menu.fontList.fill({});
  std::vector<std::string> faces = text::enumerateFonts();
  for (const std::string& face : faces) {
    // Faces past the capacity are dropped, which keeps `id` inside `fontList`.
    if (menu.fontCount == kFontListCapacity) break;
    const int id = menu.fontCount++;
    menu.fontList[id] = face;
    // An id already in the popup is not inserted again, so a second enumeration adds no duplicate
    // items.
    if (containsItem(popupItems, id)) continue;
    // Searched again for each face because an insertion invalidates iterators. Without a default
    // item the search gives the end, and the face is appended.
    auto defaultItem = std::find_if(popupItems.begin(), popupItems.end(), [](const MenuItem& entry) {
      return !entry.popup && entry.commandId == loop::menu_id::DefaultFont;
    });
    // Above "デフォルト", in the order reported.
    popupItems.insert(defaultItem, MenuItem{face, id, false, false, {}});
  }
  ++menu.revision;
}

void enumerateStandardFonts(Engine& engine) {
  MenuState& menu = engine.host.menu;
  menu.menuRebuilt = false;
  menu.checkedFontItem = loop::menu_id::DefaultFont;
  setChecked(menu.bar, loop::menu_id::DefaultFont, true);
  // Faces are listed only in the standard bar; another bar just gets its default item ticked, if
  // it has one.
  if (!menu.standardBar) return;
  if (MenuLevel* fonts = fontPopupOf(menu.bar)) enumerateFonts(engine, *fonts);
}

// Posts the menu commands that match the current settings instead of setting ticks itself, so the
// ticks follow when the commands are carried out, not on return.
void syncMenuChecks(Engine& engine) {
  using namespace loop::menu_id;
  const MenuState& menu = engine.host.menu;
  loop::postMenuCommand(engine, engine.host.fullScreen ? Full : Window);
  loop::postMenuCommand(engine, engine.sound.switches.soundEffectsOn ? WaveOn : WaveOff);
  loop::postMenuCommand(engine, engine.text.readSkipStop ? ReadSkipStopOn : ReadSkipStopOff);
  loop::postMenuCommand(engine, engine.sound.cd.cdAudioOn ? CdOn : CdOff);
  loop::postMenuCommand(engine, engine.text.clickPage ? ClickPage : ClickDefault);
  // Relies on the three speed ids being consecutive: speed 2 posts `TextSlow` + 2. A speed outside
  // 0 to 2 posts nothing.
  if (engine.text.menuSpeed >= 0 && engine.text.menuSpeed <= 2) loop::postMenuCommand(engine, TextSlow + engine.text.menuSpeed);
  // No font id is negative, so -1 stands for no ticked font until a font command is carried out.
  engine.host.menu.checkedFontItem = -1;
  const std::string& face = engine.fonts.defaultTextFace;
  // The default face is tested before the list, so it selects the default item even when the list
  // holds it too. A face found in neither posts no font command.
  if (face == menu.defaultFace) {
    loop::postMenuCommand(engine, DefaultFont);
    return;
  }
  for (int id = 0; id < menu.fontCount; ++id) {
    if (menu.fontList[id] != face) continue;
    loop::postMenuCommand(engine, id);
    return;
  }
}

// Without auto mode, takes the auto item and the volume dialog off the bar. In the standard menu
// the volume dialog goes at place 4 and the auto item at place 6.
void trimStandardMenu(Engine& engine) {
  if (engine.text.autoModeEnabled) return;
  MenuLevel& bar = engine.host.menu.bar;
  for (size_t position = 0; position < 10 && position < bar.size(); ++position) {
    if (!bar[position].popup && bar[position].commandId == loop::menu_id::Auto) bar.erase(bar.begin() + position);
    // After an erase this place holds the following entry, which is examined in the same round; if
    // the last entry was erased there is none.
    if (position >= bar.size()) break;
    MenuItem& now = bar[position];
    if (now.popup && now.items.size() > 2 && !now.items[2].popup && now.items[2].commandId == loop::menu_id::VolumeDialog)
      now.items.erase(now.items.begin() + 2);
  }
  ++engine.host.menu.revision;
}

void installMenuAtGame(Engine& engine) {
  MenuState& menu = engine.host.menu;
  // A rebuilt menu is not trimmed: it is installed with the entries it has.
  if (menu.menuRebuilt) {
    menu.barInstalled = true;
    ++menu.revision;
    syncMenuChecks(engine);
  } else {
    trimStandardMenu(engine);
  }
}

bool menuShown(const Engine& engine) { return !engine.host.menuHidden && engine.host.menu.barInstalled; }

}  // namespace torvane::host
