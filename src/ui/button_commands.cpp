// btndef, btn, spbtn, existspbtn, cellcheckspbtn, spbtn2, exbtn, cellcheckexbtn, exbtn_d, delbtn,
// btncancel, maskbtn, transbtn, btnarea, btndown, getmouseover, btnnowindowerase.

#include "base/cp932.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"
#include "ui/buttons.h"

#include <algorithm>
#include <cctype>

namespace torvane::ui {
namespace {

using base::sjis;

void btndefCommand(Engine& engine) {
  ButtonState& buttons = engine.ui.buttons;
  resetButtonWaitSettings(buttons.settings);
  // getfunction's switch lives with the window procedure, which also keeps F10 from the menu bar.
  engine.host.switches.getFunction = false;
  buttons.buttonCount = 0;
  script::ScriptState& script = engine.script;
  const unsigned char first = script::skipBlanks(engine);
  if (std::tolower(first) == 'c') {
    const int start = script.cursor;
    if (script::readToken(engine) == "clear") return;
    script.cursor = start;
  }
  const std::string name = script::readStrTerm(engine);
  graphics::Surface& sheet = engine.graphics.buttonSheet;
  if (name.empty()) {
    graphics::release(sheet);
    buttons.sheetName.clear();
    return;
  }
  buttons.sheetName = name;
  graphics::load_image(engine, sheet, name);
}

void btnCommand(Engine& engine) {
  ButtonSlot slot;
  slot.number = script::readNumExpr(engine);
  slot.left = script::readNumAfterComma(engine);
  slot.top = script::readNumAfterComma(engine);
  slot.width = script::readNumAfterComma(engine);
  slot.height = script::readNumAfterComma(engine);
  slot.sourceX = script::readNumAfterComma(engine);
  slot.sourceY = script::readNumAfterComma(engine);
  appendButton(engine, std::move(slot));
}

enum class Needs { Name, SeveralCells };

// Sprite and number of the sprite kinds, read before the sprite is looked at.
struct SpriteArguments {
  int sprite = 0;
  int number = 0;
};

SpriteArguments readSpriteArguments(Engine& engine) {
  SpriteArguments arguments;
  arguments.sprite = script::readNumExpr(engine);
  arguments.number = script::readNumAfterComma(engine);
  return arguments;
}

bool qualifies(Engine& engine, int number, Needs needs) {
  const graphics::SpriteSlot* sprite = graphics::spriteAt(engine, number);
  if (!sprite || sprite->name.empty()) return false;
  return needs == Needs::Name || sprite->surface.cell_count > 1;
}

void defineSpriteButton(Engine& engine, Needs needs) {
  const SpriteArguments arguments = readSpriteArguments(engine);
  if (qualifies(engine, arguments.sprite, needs))
    appendButton(engine, spriteButton(engine, arguments.sprite, arguments.number, ButtonKind::Sprite));
}

void defineExtendedButton(Engine& engine, Needs needs) {
  const SpriteArguments arguments = readSpriteArguments(engine);
  script::expectComma(engine);
  std::string action = script::readStrTerm(engine);
  if (!qualifies(engine, arguments.sprite, needs)) return;
  ButtonSlot slot = spriteButton(engine, arguments.sprite, arguments.number, ButtonKind::Extended);
  slot.actionString = std::move(action);
  appendButton(engine, std::move(slot));
}

void spbtnCommand(Engine& engine) { defineSpriteButton(engine, Needs::Name); }
void cellcheckspbtnCommand(Engine& engine) { defineSpriteButton(engine, Needs::SeveralCells); }
void exbtnCommand(Engine& engine) { defineExtendedButton(engine, Needs::Name); }
void cellcheckexbtnCommand(Engine& engine) { defineExtendedButton(engine, Needs::SeveralCells); }

void spbtn2Command(Engine& engine) {
  const SpriteArguments arguments = readSpriteArguments(engine);
  if (!graphics::spriteAt(engine, arguments.sprite))
    script::scriptError(sjis("スプライト番号" + std::to_string(arguments.sprite) + "は範囲外です。"), sjis("エラー"));
  ButtonSlot slot = spriteButton(engine, arguments.sprite, arguments.number, ButtonKind::Sprite);
  ButtonState& buttons = engine.ui.buttons;
  auto begin = buttons.slots.begin(), end = begin + buttons.buttonCount;
  auto existing = std::find_if(begin, end, [&](const ButtonSlot& used) { return used.number == arguments.number; });
  if (existing == end) {
    appendButton(engine, std::move(slot));
    return;
  }
  setButtonCorners(slot);
  *existing = std::move(slot);
  checkButtonOverflow(engine);
}

void exbtnDCommand(Engine& engine) { engine.ui.buttons.settings.defaultActionString = script::readStrTerm(engine); }

void delbtnCommand(Engine& engine) {
  const int32_t number = script::readNumExpr(engine);
  ButtonState& buttons = engine.ui.buttons;
  for (int i = 0; i < buttons.buttonCount; ++i)
    if (buttons.slots[static_cast<size_t>(i)].number == number) buttons.slots[static_cast<size_t>(i)].left = 999;
}

void btncancelCommand(Engine& engine) {
  const int64_t count = script::readNumExpr(engine);
  ButtonState& buttons = engine.ui.buttons;
  buttons.buttonCount = static_cast<int>(std::clamp<int64_t>(buttons.buttonCount - count, 0, buttons.buttonCount));
}

void maskbtnCommand(Engine& engine) { engine.ui.buttons.settings.maskNumber = script::readNumExpr(engine); }
void transbtnCommand(Engine& engine) { engine.ui.buttons.settings.transparentHit = true; }
void btnareaCommand(Engine& engine) { engine.ui.buttons.settings.areaLimit = script::readNumExpr(engine); }
void btndownCommand(Engine& engine) { engine.ui.buttons.settings.leftDownIsClick = true; }

void getmouseoverCommand(Engine& engine) {
  ButtonWaitSettings& settings = engine.ui.buttons.settings;
  settings.hoverReturnMin = script::readNumExpr(engine);
  settings.hoverReturnMax = script::readNumAfterComma(engine);
}

void btnnowindoweraseCommand(Engine& engine) { engine.ui.buttons.settings.noWindowErase = true; }

void spstrCommand(Engine& engine) { runActionString(engine, script::readStrTerm(engine)); }

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"btn", btnCommand},              // a button lit from a rectangle of the sheet
    {"btnarea", btnareaCommand},      // the wait ends when the pointer leaves above or below a line
    {"btncancel", btncancelCommand},  // drop the last definitions
    {"btndef", btndefCommand},        // start a new button screen, with its sheet image
    {"btndown", btndownCommand},      // holding the left button counts as a click
    {"btnnowindowerase", btnnowindoweraseCommand, kDefinitionOnly},  // btnwait leaves the text window up
    {"cellcheckexbtn", cellcheckexbtnCommand},                       // exbtn, for a sprite with several cells only
    {"cellcheckspbtn", cellcheckspbtnCommand},                       // spbtn, for a sprite with several cells only
    {"delbtn", delbtnCommand},                                       // take the buttons of a number out of reach
    {"exbtn", exbtnCommand},                // a sprite button that runs an action string when lit
    {"exbtn_d", exbtnDCommand},             // the action string while no extended button is lit
    {"existspbtn", spbtnCommand},           // as spbtn
    {"getmouseover", getmouseoverCommand},  // pointing at buttons of these numbers ends the wait
    {"maskbtn", maskbtnCommand},            // buttons numbered this or less are ignored
    {"spbtn", spbtnCommand},                // a button lit by showing the sprite's second cell
    {"spbtn2", spbtn2Command},              // spbtn, replacing the button of the same number
    {"spstr", spstrCommand},                // run a sprite action string now
    {"transbtn", transbtnCommand},          // sprite buttons are not hit over transparent pixels
};

}  // namespace
}  // namespace torvane::ui

namespace torvane::script {
std::span<const CommandRow> buttonCommands() { return ui::kRows; }
}  // namespace torvane::script
