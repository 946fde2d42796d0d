// minimizewindow, isfull, getwindowsize, usewheel, useescspc, ctrlalt: the window and the
// input switches.

#include "base/cp932.h"
#include "host/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::host {

using base::sjis;

namespace {

// The number of a numeric variable argument, which must be written with '%'.
int readNumVariable(Engine& engine, const char* notAVariableUtf8) {
  if (script::skipBlanks(engine) != '%') script::scriptError(sjis(notAVariableUtf8), sjis("構文エラー"));
  ++engine.script.cursor;
  return script::readVariableNumber(engine);
}

void minimizewindowCommand(Engine& engine) {
  // `fullScreen` stays as it is: restoring the window enters full screen again.
  engine.platform.minimizeWindow();
}

void isfullCommand(Engine& engine) {
  int number = readNumVariable(engine, "isfullの引数は数字変数です。");
  engine.variables.setNum(number, engine.host.fullScreen ? 1 : 0);
  engine.variables.applyLimits();
}

void getwindowsizeCommand(Engine& engine) {
  constexpr const char* kNotAVariable = "getwindowsizeの引数は数字変数です。";
  int width = readNumVariable(engine, kNotAVariable);
  script::expectComma(engine);
  int height = readNumVariable(engine, kNotAVariable);
  engine.variables.setNum(width, engine.script.screenWidth);
  engine.variables.setNum(height, engine.script.screenHeight);
  engine.variables.applyLimits();
}

void usewheelCommand(Engine& engine) { engine.host.switches.useWheel = true; }

void useescspcCommand(Engine& engine) { engine.host.switches.useEscSpace = true; }

void ctrlaltCommand(Engine& engine) { engine.host.switches.ctrlAlt = true; }

constexpr script::CommandRow kRows[] = {
    {"ctrlalt", ctrlaltCommand},                // skip only while Control and Alt are held together
    {"getwindowsize", getwindowsizeCommand},    // the screen's width and height into two variables
    {"isfull", isfullCommand},                  // 1 in full screen, 0 in a window
    {"minimizewindow", minimizewindowCommand},  // minimise the window
    {"useescspc", useescspcCommand},            // let Escape and Space end button waits
    {"usewheel", usewheelCommand},              // let the mouse wheel end button waits
};

}  // namespace

}  // namespace torvane::host

namespace torvane::script {
std::span<const CommandRow> windowCommands() { return host::kRows; }
}  // namespace torvane::script
