// resetmenu, insertmenu, killmenu, deletemenu, defaultfont, mode_ext and the menu_ commands:
// the script's hold on the menu bar.

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "host/display_mode.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace torvane::host {

using base::sjis;

namespace {

constexpr size_t kCaptionCapacity = 255;

struct MenuName {
  std::string_view name;
  int commandId;
};

// The names insertmenu accepts, compared in upper case.
constexpr MenuName kMenuNames[] = {
    {"END", loop::menu_id::End},
    {"FULL", loop::menu_id::Full},
    {"WINDOW", loop::menu_id::Window},
    {"VERSION", loop::menu_id::Version},
    {"SKIP", loop::menu_id::Skip},
    {"CLICKPAGE", loop::menu_id::ClickPage},
    {"CLICKDEF", loop::menu_id::ClickDefault},
    {"TEXTSLOW", loop::menu_id::TextSlow},
    {"TEXTMIDDLE", loop::menu_id::TextMiddle},
    {"TEXTFAST", loop::menu_id::TextFast},
    {"WAVEON", loop::menu_id::WaveOn},
    {"WAVEOFF", loop::menu_id::WaveOff},
    {"AUTO", loop::menu_id::Auto},
    {"CDDRIVE", loop::menu_id::CdDrive},
    {"CDON", loop::menu_id::CdOn},
    {"CDOFF", loop::menu_id::CdOff},
    {"DWAVEVOLUME", loop::menu_id::VolumeDialog},
    {"KIDOKUON", loop::menu_id::ReadSkipStopOn},
    {"KIDOKUOFF", loop::menu_id::ReadSkipStopOff},
    {"RESET", loop::menu_id::Reset},
    {"TEXTSPEED", loop::menu_id::TextSpeedDialog},
    {"AUTOSPEED", loop::menu_id::AutoSpeedDialog},
};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

const MenuName* findMenuName(const std::string& name) {
  const std::string wanted = upper(name);
  for (const MenuName& row : kMenuNames)
    if (row.name == wanted) return &row;
  return nullptr;
}

void resetmenuCommand(Engine& engine) {
  MenuState& menu = engine.host.menu;
  if (menu.menuRebuilt) script::scriptError(sjis("resetmenuは一度だけしか使えません。"), sjis("エラー"));
  menu.menuRebuilt = true;
  menu.standardBar = false;
  menu.barInstalled = false;
  menu.bar.clear();
  ++menu.revision;
}

// Descends `depth` times into the popup at position 0; nothing when one is missing.
MenuLevel* insertionTarget(MenuLevel& bar, int depth) {
  MenuLevel* target = &bar;
  for (int level = 0; level < depth; ++level) {
    if (target->empty() || !target->front().popup) return nullptr;
    target = &target->front().items;
  }
  return target;
}

void insertmenuCommand(Engine& engine) {
  MenuState& menu = engine.host.menu;
  if (!menu.menuRebuilt)
    script::scriptError(sjis("resetmenuを使わないとメニューをカスタムできません。"), sjis("エラー"));
  std::string caption = base::truncateSjis(script::readStrTerm(engine), kCaptionCapacity);
  script::expectComma(engine);
  std::string name = script::readToken(engine);
  int depth = 0;
  if (script::skipBlanks(engine) == ',') {
    ++engine.script.cursor;
    depth = script::readNumExpr(engine);
  }
  if (name == "textspeed") engine.text.customSpeedMenu = true;
  const MenuName* named = findMenuName(name);
  if (!named && name != "font" && name != "sub")
    script::scriptError(sjis("メニューカスタマイズ指定が間違っています。"), sjis("エラー"));
  MenuLevel* target = insertionTarget(menu.bar, depth);
  if (!target) return;
  ++menu.revision;
  if (named) {
    target->insert(target->begin(), MenuItem{caption, named->commandId, false, false, {}});
    return;
  }
  target->insert(target->begin(), MenuItem{caption, 0, false, true, {}});
  if (name == "font") {
    MenuLevel& fonts = target->front().items;
    fonts.push_back(MenuItem{sjis("デフォルト"), loop::menu_id::DefaultFont, true, false, {}});
    enumerateFonts(engine, fonts);
  }
}

void killmenuCommand(Engine& engine) {
  int position = script::readNumExpr(engine);
  MenuLevel& bar = engine.host.menu.bar;
  if (position < 0 || position >= static_cast<int>(bar.size())) return;
  bar.erase(bar.begin() + position);
  ++engine.host.menu.revision;
}

void deletemenuCommand(Engine& engine) { engine.host.menuHidden = true; }

void defaultfontCommand(Engine& engine) {
  engine.host.menu.defaultFace = base::truncateSjis(script::readStrTerm(engine), kCaptionCapacity);
}

void modeExtCommand(Engine& engine) { engine.text.autoModeEnabled = true; }

// The command is carried out, and the screen has settled, before the script goes on.
void postAndSettle(Engine& engine, int commandId) {
  constexpr int kRounds = 50;
  auto settle = [&] {
    for (int round = 0; round < kRounds; ++round) {
      loop::pumpOne(engine, loop::PumpSleep::No);
      engine.platform.sleep(1);
    }
  };
  settle();
  loop::postMenuCommand(engine, commandId);
  settle();
}

template <int CommandId>
void postCommand(Engine& engine) {
  postAndSettle(engine, CommandId);
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"defaultfont", defaultfontCommand, kDefinitionOnly},    // the face the default-font item gives
    {"deletemenu", deletemenuCommand, kDefinitionOnly},      // no menu bar at all
    {"insertmenu", insertmenuCommand, kDefinitionOnly},      // add an item or popup to the rebuilt bar
    {"killmenu", killmenuCommand, kDefinitionOnly},          // remove an item of the bar by position
    {"menu_automode", postCommand<loop::menu_id::Auto>},           // as the AUTO item
    {"menu_cd_off", postCommand<loop::menu_id::CdOff>},            // as the CDOFF item
    {"menu_cd_on", postCommand<loop::menu_id::CdOn>},              // as the CDON item
    {"menu_click_def", postCommand<loop::menu_id::ClickDefault>},  // as the CLICKDEF item
    {"menu_click_page", postCommand<loop::menu_id::ClickPage>},    // as the CLICKPAGE item
    {"menu_dwavvol", postCommand<loop::menu_id::VolumeDialog>},    // open the volume dialog
    {"menu_end", postCommand<loop::menu_id::End>},                 // ask to end, as the END item
    {"menu_full", postCommand<loop::menu_id::Full>},               // full screen
    {"menu_window", postCommand<loop::menu_id::Window>},           // back to the window
    {"mode_ext", modeExtCommand, kDefinitionOnly},           // keep the auto-mode and volume items
    {"resetmenu", resetmenuCommand, kDefinitionOnly},        // start an empty menu bar of the script's own
};

}  // namespace

}  // namespace torvane::host

namespace torvane::script {
std::span<const CommandRow> menuCommands() { return host::kRows; }
}  // namespace torvane::script
