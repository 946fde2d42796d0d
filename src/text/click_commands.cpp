// click, lrclick, clickpos, autoclick, setcursor, abssetcursor, clickvoice.

#include "base/cp932.h"
#include "base/scoped_value.h"
#include "graphics/compose.h"
#include "graphics/image_loader.h"
#include "engine/engine.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/lexer.h"
#include "text/click_wait.h"

namespace torvane::text {
namespace {

// After the waits of click, lrclick and clickpos: a reset asked for meanwhile is carried out.
void finishClickCommand(Engine& engine) {
  if (engine.script.resetRequested) {
    script::resetGame(engine);
    engine.script.resetRequested = false;
  }
  engine.waits.gameLoaded = false;
}

// The click wait with the right-click menu off while it lasts.
void waitForClick(Engine& engine) {
  {
    base::ScopedValue noMenu(engine.subroutines.rightClickMode, -2);
    clickWait(engine, WaitKind::Click);
  }
  finishClickCommand(engine);
}

void clickCommand(Engine& engine) { waitForClick(engine); }

void lrclickCommand(Engine& engine) {
  host::HostState& host = engine.host;
  host.clearClicks();
  {
    loop::PlayerWait playerWait(engine);
    while (!engine.script.resetRequested) {
      loop::pumpOne(engine);
      // Checked before the tick: it polls for input, and headless input that has run out
      // would end the run although the click has come.
      if (host.clickFlag || host.rightClickFlag) break;
      graphics::idleTick(engine);
      engine.platform.sleep(1);
    }
  }
  engine.returnRegisters.ret_value = host.clickFlag ? 1 : 0;
  host.clearClicks();
  finishClickCommand(engine);
}

void clickposCommand(Engine& engine) {
  int x = script::readNumericVariable(engine, "clickposの第一引数は数字変数です。");
  script::expectComma(engine);
  int y = script::readNumericVariable(engine, "clickposの第ニ引数は数字変数です。");
  waitForClick(engine);
  engine.variables.setNum(x, engine.host.clickX);
  engine.variables.setNum(y, engine.host.clickY);
}

void autoclickCommand(Engine& engine) {
  TextWaitState& waits = engine.waits;
  waits.autoClick = true;
  loop::postMenuCommand(engine, loop::menu_id::ClickDefault);
  waits.autoClickTime = script::readNumExpr(engine);
  if (waits.autoClickTime == 0) waits.autoClick = false;
}

enum class CursorPlace { Relative, Absolute };

void setCursor(Engine& engine, CursorPlace place) {
  int entry = script::readNumExpr(engine);
  script::expectComma(engine);
  std::string file = script::readStrTerm(engine);
  script::expectComma(engine);
  int x = script::readNumExpr(engine);
  script::expectComma(engine);
  int y = script::readNumExpr(engine);
  if (entry < 0 || entry > 1)
    script::scriptError(base::sjis("カーソルは０（通常）と１（クリック消去用）です。"), base::sjis("エラー"));
  ClickCursor& cursor = engine.waits.cursors[static_cast<size_t>(entry)];
  cursor.specification = file.substr(0, 255);
  graphics::load_image(engine, cursor.image, cursor.specification);
  cursor.offsetX = x;
  cursor.offsetY = y;
  cursor.relative = place == CursorPlace::Relative;
}

void setcursorCommand(Engine& engine) { setCursor(engine, CursorPlace::Relative); }
void abssetcursorCommand(Engine& engine) { setCursor(engine, CursorPlace::Absolute); }

void clickvoiceCommand(Engine& engine) {
  engine.waits.clickVoices[0] = script::readStrTerm(engine);
  script::expectComma(engine);
  engine.waits.clickVoices[1] = script::readStrTerm(engine);
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"abssetcursor", abssetcursorCommand},               // the click cursor image, at a fixed place on the screen
    {"autoclick", autoclickCommand},                     // every click wait ends by itself after so many milliseconds
    {"click", clickCommand},                             // wait for a click
    {"clickpos", clickposCommand},                       // wait for a click and tell where it was
    {"clickvoice", clickvoiceCommand, kDefinitionOnly},  // the sounds of a click at @ and at a page end
    {"lrclick", lrclickCommand},                         // wait for a left or right click and tell which
    {"setcursor", setcursorCommand},                     // the click cursor image, beside the last character
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> clickCommands() { return text::kRows; }
}  // namespace torvane::script
