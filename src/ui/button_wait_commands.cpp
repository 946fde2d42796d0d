// btnwait, btnwait2, textbtnwait, selectbtnwait, tbtnwait, btntime, btntimer, btntime2,
// getbtntimer, spclclk, the key switches (getpageup, getpage, getinsert, getzxc, getenter,
// gettab, getfunction, getcursor, getskipoff), escoutcursor, isdown, getmousepos,
// movemousecursor.

#include "engine/engine.h"
#include "graphics/surface.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"
#include "ui/button_wait.h"

namespace torvane::ui {
namespace {

void storeWait(Engine& engine, const char* message, WaitMode mode, bool emptyAfterPick) {
  const int variable = script::readNumericVariable(engine, message);
  const int value = buttonWait(engine, mode);
  engine.variables.setNum(variable, value);
  if (!emptyAfterPick || value <= 0) return;
  engine.ui.buttons.buttonCount = 0;
  graphics::release(engine.graphics.buttonSheet);
}

void btnwaitCommand(Engine& engine) { storeWait(engine, "btnwaitの第一引数は数字変数です。", WaitMode::Plain, true); }
void btnwait2Command(Engine& engine) { storeWait(engine, "btnwaitの第一引数は数字変数です。", WaitMode::Plain, false); }
void textbtnwaitCommand(Engine& engine) {
  storeWait(engine, "textbtnwaitの第一引数は数字変数です。", WaitMode::Text, false);
}
void selectbtnwaitCommand(Engine& engine) {
  storeWait(engine, "textbtnwaitの第一引数は数字変数です。", WaitMode::Select, false);
}

void tbtnwaitCommand(Engine& engine) {
  const int variable = script::readNumericVariable(engine, "tbtnwaitの第一引数は数字変数です。");
  engine.variables.setNum(variable, linkWait(engine));
  engine.text.links.clear();
}

void setTimeout(Engine& engine, bool waitsVoice) {
  engine.ui.buttons.settings.timeoutMs = script::readNumExpr(engine);
  engine.ui.buttons.settings.timeoutWaitsVoice = waitsVoice;
}
void btntimeCommand(Engine& engine) { setTimeout(engine, false); }
void btntime2Command(Engine& engine) { setTimeout(engine, true); }

void getbtntimerCommand(Engine& engine) {
  const int variable = script::readNumericVariable(engine, "getbtntimerの第一引数は数字変数です。");
  engine.variables.setNum(variable, engine.ui.buttons.elapsedAtEnd);
}

KeySwitches& keys(Engine& engine) { return engine.ui.buttons.settings.keys; }

void spclclkCommand(Engine& engine) { engine.ui.buttons.settings.spaceNotReturned = true; }
void getpageupCommand(Engine& engine) { keys(engine).pageUp = true; }
void getpageCommand(Engine& engine) { keys(engine).page = true; }
void getinsertCommand(Engine& engine) { keys(engine).insert = true; }
void getzxcCommand(Engine& engine) { keys(engine).zxc = true; }
void getenterCommand(Engine& engine) { keys(engine).enter = true; }
void gettabCommand(Engine& engine) { keys(engine).tab = true; }
void getfunctionCommand(Engine& engine) { engine.host.switches.getFunction = true; }
void getcursorCommand(Engine& engine) { keys(engine).cursor = true; }
void getskipoffCommand(Engine& engine) { keys(engine).skipOff = true; }

void escoutcursorCommand(Engine& engine) {
  ButtonWaitSettings& settings = engine.ui.buttons.settings;
  settings.escMovesCursor = true;
  settings.escCursorX = script::readNumExpr(engine);
  settings.escCursorY = script::readNumAfterComma(engine);
}

void isdownCommand(Engine& engine) {
  const int variable = script::readNumericVariable(engine, "isdownの引数は数字変数です。");
  engine.variables.setNum(variable, engine.host.leftButtonHeld ? 1 : 0);
}

void getmouseposCommand(Engine& engine) {
  const int x = script::readNumericVariable(engine, "getmouseposの第一引数は数字変数です。");
  script::expectComma(engine);
  const int y = script::readNumericVariable(engine, "getmouseposの第ニ引数は数字変数です。");
  const platform::GamePoint pointer = engine.platform.pointerPosition();
  engine.variables.setNum(x, pointer.x);
  engine.variables.setNum(y, pointer.y);
}

void movemousecursorCommand(Engine& engine) {
  const int x = script::readNumExpr(engine);
  const int y = script::readNumAfterComma(engine);
  loop::movePointer(engine, x, y);
}

constexpr script::CommandRow kRows[] = {
    {"btntime", btntimeCommand},                  // the next button waits end after so many ms
    {"btntime2", btntime2Command},                // as btntime, also waiting for the voice to end
    {"btntimer", btntimeCommand},                 // as btntime
    {"btnwait", btnwaitCommand},                  // wait for a button; a picked one clears the screen's buttons
    {"btnwait2", btnwait2Command},                // wait for a button, keeping them
    {"escoutcursor", escoutcursorCommand},        // Escape moves the pointer off a lit button
    {"getbtntimer", getbtntimerCommand},          // how long the last button wait lasted
    {"getcursor", getcursorCommand},              // the arrow keys end button waits
    {"getenter", getenterCommand},                // Return ends button waits
    {"getfunction", getfunctionCommand},          // F1 ... F12 end button waits
    {"getinsert", getinsertCommand},              // Insert ends button waits
    {"getmousepos", getmouseposCommand},          // where the pointer is
    {"getpage", getpageCommand},                  // Page Up and Page Down end button waits
    {"getpageup", getpageupCommand},              // Page Up ends button waits
    {"getskipoff", getskipoffCommand},            // a change of skip or auto mode ends button waits
    {"gettab", gettabCommand},                    // Tab ends button waits
    {"getzxc", getzxcCommand},                    // Z, X and C end button waits
    {"isdown", isdownCommand},                    // whether the left mouse button is held
    {"movemousecursor", movemousecursorCommand},  // put the pointer somewhere
    {"selectbtnwait", selectbtnwaitCommand},      // wait for a button among choices
    {"spclclk", spclclkCommand},                  // Space is not reported by button waits
    {"tbtnwait", tbtnwaitCommand},                // wait for a click on a text link of the page
    {"textbtnwait", textbtnwaitCommand},          // a button wait that skip and auto mode end
};

}  // namespace
}  // namespace torvane::ui

namespace torvane::script {
std::span<const CommandRow> buttonWaitCommands() { return ui::kRows; }
}  // namespace torvane::script
