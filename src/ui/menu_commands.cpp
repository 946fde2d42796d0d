// systemcall, rmenu, roff, rmode, menusetwindow, menuselectcolor, menuselectvoice, and the slot
// screen's savename and savenumber.

#include "base/cp932.h"
#include "base/scoped_value.h"
#include "engine/engine.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/lexer.h"
#include "ui/system_menu.h"

#include <array>
#include <optional>
#include <string_view>

namespace torvane::ui {
namespace {

using base::sjis;
using script::scriptError;

struct ActionName {
  std::string_view name;
  int code;
};

// These go to rightClick as its code. "rmenu" stands for the player's own right click, so it is
// subject to the same mode checks.
constexpr std::array<ActionName, 10> kSystemCallNames{{
    {"rmenu", kUserRightClick}, {"lookback", kLookback}, {"windowerase", kWindowErase}, {"reset", kReset},
    {"resetdlg", kResetWithBox}, {"skip", kSkip}, {"load", kLoad}, {"save", kSave}, {"loaddlg", kLoadDialog},
    {"savedlg", kSaveDialog},
}};

// An entry can end the program, which systemcall cannot, but cannot open the menu again or reach
// the two dialogs.
constexpr std::array<ActionName, 9> kMenuEntryNames{{
    {"lookback", kLookback}, {"lookback2", kSecondLookback}, {"windowerase", kWindowErase}, {"reset", kReset},
    {"resetdlg", kResetWithBox}, {"skip", kSkip}, {"load", kLoad}, {"save", kSave}, {"end", kEnd},
}};

// Compares whole names exactly; an unknown name gives nullopt, which both callers turn into a
// script error.
template <size_t N>
std::optional<int> codeOf(const std::array<ActionName, N>& names, const std::string& name) {
  for (const ActionName& entry : names)
    if (entry.name == name) return entry.code;
  return std::nullopt;
}

void systemcallCommand(Engine& engine) {
  const std::string name = script::readToken(engine);
  script::skipBlanks(engine);
  // A button release still queued from before must not act as a click in the screen about to open.
  loop::removePendingMessages(engine,
                              [](const platform::Message& message) { return message.kind == platform::MessageKind::LeftButtonUp; });
  // Has no action code: it is posted as a menu command and never enters the right-click handler.
  if (name == "automode") {
    loop::postMenuCommand(engine, loop::menu_id::Auto);
    return;
  }
  const std::optional<int> code = codeOf(kSystemCallNames, name);
  // The code is dereferenced next, so this relies on scriptError not returning.
  if (!code) scriptError(sjis("systemcall命令へのパラメータが間違っています。"), sjis("エラー"));
  // savedlg may carry a string argument. It is read only to move the script cursor past it, and
  // the value is dropped.
  if (*code == kSaveDialog && script::skipBlanks(engine) == ',') {
    script::expectComma(engine);
    script::readStrTerm(engine);
  }
  {
    // The flag is up only while the handler runs and falls back when the scope ends, also when the
    // handler leaves by an exception such as ProgramExit.
    base::ScopedValue systemCall(engine.ui.menu.systemCallActive, true);
    rightClick(engine, *code);
  }
  // The handler only raises the flag and unwinds; the reset itself happens here, once the menu is
  // gone. The flag is lowered last, because the wait loops end at once while it is set.
  if (engine.script.resetRequested) {
    script::resetGame(engine);
    engine.script.resetRequested = false;
  }
  // A load made from the slot screen raises this flag; it must not outlast the command.
  engine.waits.gameLoaded = false;
}

// Replaces the whole menu and makes a right click open it. Arguments come in pairs of text and
// action name: "A",save,"B",load gives two entries. Their order is the order on screen, and
// menuLoop uses the picked index to find the action.
void rmenuCommand(Engine& engine) {
  engine.subroutines.rightClickMode = 1;
  std::vector<MenuEntry>& entries = engine.ui.menu.entries;
  entries.clear();
  do {
    MenuEntry entry;
    entry.text = script::readStrTerm(engine);
    script::expectComma(engine);
    const std::optional<int> code = codeOf(kMenuEntryNames, script::readToken(engine));
    if (!code) scriptError(sjis("rmenu命令へのパラメータが間違っています。"), sjis("エラー"));
    entry.code = *code;
    entries.push_back(std::move(entry));
    if (script::skipBlanks(engine) != ',') break;
    // Newlines are skipped only after a comma, so a list can run over several script lines while a
    // line without a trailing comma ends it.
    ++engine.script.cursor;
    script::skipBlanksAndNewlines(engine);
  } while (true);
}

// rightClick turns the player's click away in this mode; other systemcall actions still pass that
// check.
void roffCommand(Engine& engine) { engine.subroutines.rightClickMode = -2; }

// Kept apart from rightClickMode, so switching clicks off and on again does not lose what a click
// opens.
void rmodeCommand(Engine& engine) { engine.ui.menu.rightClickEnabled = script::readNumExpr(engine); }

// The script gives the gaps between characters and lines, while the font stores full steps: width
// 24 with gap 2 becomes pitchX 26. Width and height must therefore be read before the pitches.
void menusetwindowCommand(Engine& engine) {
  MenuFont& font = engine.ui.choices.menuFont;
  font.width = script::readNumExpr(engine);
  font.height = script::readNumAfterComma(engine);
  font.pitchX = script::readNumAfterComma(engine) + font.width;
  font.pitchY = script::readNumAfterComma(engine) + font.height;
  font.bold = script::readNumAfterComma(engine) != 0;
  font.shadow = script::readNumAfterComma(engine) != 0;
  // The tint may be left out; the earlier one then stays.
  if (script::skipBlanks(engine) != ',') return;
  script::expectComma(engine);
  font.tint = script::readColourArgument(engine, "menusetwindowのパラメータが違います。");
}

void menuselectcolorCommand(Engine& engine) {
  constexpr const char* kMessage = "menuselectcolorのパラメータが違います。";
  ChoiceState& choices = engine.ui.choices;
  choices.menuOnColour = script::readColourArgument(engine, kMessage);
  script::expectComma(engine);
  choices.menuOffColour = script::readColourArgument(engine, kMessage);
  script::expectComma(engine);
  choices.menuEmptyColour = script::readColourArgument(engine, kMessage);
}

void menuselectvoiceCommand(Engine& engine) {
  MenuVoices& voices = engine.ui.choices.menuVoices;
  // The array order is the argument order of the command, so moving a field here changes what
  // scripts mean.
  std::string* fields[] = {&voices.open, &voices.cancel, &voices.over, &voices.click,
                           &voices.invalid, &voices.yes, &voices.no};
  bool first = true;
  for (std::string* field : fields) {
    if (!first) script::expectComma(engine);
    first = false;
    *field = script::readStrTerm(engine);
  }
}

// The slot name becomes the start of each slot label, and chooseSlot uses its byte length to cut
// the label for the question.
void savenameCommand(Engine& engine) {
  SystemMenuState& menu = engine.ui.menu;
  menu.saveTitle = script::readStrTerm(engine);
  script::expectComma(engine);
  menu.loadTitle = script::readStrTerm(engine);
  script::expectComma(engine);
  menu.slotName = script::readStrTerm(engine);
}

void savenumberCommand(Engine& engine) {
  const int32_t count = script::readNumExpr(engine);
  // The slot screen numbers its rows in full-width digits up to "２０".
  if (count < 1 || count > kMaxSaveSlots)
    scriptError(sjis("savenumberのセーブ数は1から" + std::to_string(kMaxSaveSlots) + "までです。"), sjis("エラー"));
  // Stored only after the range check, so chooseSlot gets at least one row from this command.
  engine.ui.menu.slotCount = count;
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"menuselectcolor", menuselectcolorCommand,
     kDefinitionOnly},  // colours of the menu's lit, other and empty-slot texts
    {"menuselectvoice", menuselectvoiceCommand,
     kDefinitionOnly},                                         // sounds of the system menu, the question and the slots
    {"menusetwindow", menusetwindowCommand, kDefinitionOnly},  // the menu font and the tint below the menu
    {"rmenu", rmenuCommand, kDefinitionOnly},                  // a right click opens this system menu
    {"rmode", rmodeCommand},                                   // 0: right clicks are ignored
    {"roff", roffCommand, kDefinitionOnly},                    // a right click does nothing
    {"savename", savenameCommand, kDefinitionOnly},            // the slot screen's titles and slot name
    {"savenumber", savenumberCommand, kDefinitionOnly},        // how many slots the slot screen offers
    {"systemcall", systemcallCommand},                         // run a system action from the script
};

}  // namespace
}  // namespace torvane::ui

namespace torvane::script {
// The table is static, so the span stays valid for the whole run.
std::span<const CommandRow> systemMenuCommands() { return ui::kRows; }
}  // namespace torvane::script
