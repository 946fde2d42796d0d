// puttext, br, texec, textcommit, clickstr, clickskippage, rubyon, rubyoff, textspeed,
// textspeeddefault, settextspeed, defaultspeed, automode, automode_time, automode_time2,
// kidokumode, kidokuskip, skipoff, isskip, ispage, getnextline, getcursorpos,
// gettext, setcolor, linkcolor.

#include "base/cp932.h"
#include "base/wrap.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/lexer.h"
#include "text/display.h"
#include "text/text_log.h"
#include "text/text_window.h"

#include <algorithm>

namespace torvane::text {
namespace {

using base::sjis;
using script::expectComma;
using script::readNumExpr;

void puttextCommand(Engine& engine) {
  displayText(engine, script::readStrTerm(engine));
}

void brCommand(Engine& engine) { breakLine(engine); }

void texecCommand(Engine& engine) {
  TextState& text = engine.text;
  if (text.textGosubPending) text.textGosubPending = false;
  if (text.textGosubWaitKind == 1) {
    text.column = text.line = 0;
    commitLogPage(engine);
    newPage(engine);
  } else if (text.waitAtLineEnd && text.column != 0) {
    breakLine(engine);
  }
}

void textcommitCommand(Engine& engine) { commitLogPage(engine); }

// Room for 255 bytes, whole characters only.
void clickstrCommand(Engine& engine) {
  std::string characters = script::readStrTerm(engine);
  characters.resize(std::min<size_t>(characters.size(), 254) & ~size_t{1});
  engine.text.clickStr = characters;
  engine.text.pageMarginLines = script::readNumAfterComma(engine);
}

void clickskippageCommand(Engine& engine) { engine.text.clickSkipPage = true; }

bool argumentsFollow(Engine& engine) {
  const unsigned char next = script::skipBlanks(engine);
  return next != 0 && next != '\n' && next != '\r' && next != ':' && next != ';';
}

void rubyonCommand(Engine& engine) {
  TextState& text = engine.text;
  text.rubyOn = true;
  text.ruby = {};
  if (!argumentsFollow(engine)) return;
  text.ruby.width = readNumExpr(engine);
  text.ruby.height = script::readNumAfterComma(engine);
  if (script::skipBlanks(engine) == ',') {
    expectComma(engine);
    text.ruby.face = script::readStrTerm(engine);
  }
}

void rubyoffCommand(Engine& engine) { engine.text.rubyOn = false; }

void textspeedCommand(Engine& engine) { engine.text.textSpeed = readNumExpr(engine); }

void textspeeddefaultCommand(Engine& engine) {
  TextState& text = engine.text;
  text.textSpeed = text.customSpeedMenu ? text.speedSlots[0] : -1;
}

void settextspeedCommand(Engine& engine) {
  engine.text.speedDialogMin = readNumExpr(engine);
  engine.text.speedDialogMax = script::readNumAfterComma(engine);
}

void defaultspeedCommand(Engine& engine) {
  auto& slots = engine.text.speedSlots;
  slots[0] = readNumExpr(engine);
  slots[1] = script::readNumAfterComma(engine);
  slots[2] = script::readNumAfterComma(engine);
}

void automodeCommand(Engine& engine) { engine.text.autoModeEnabled = true; }

void automodeTimeCommand(Engine& engine) { engine.text.autoModeTime = readNumExpr(engine); }

void automodeTime2Command(Engine& engine) {
  TextState& text = engine.text;
  text.autoDialogMin = readNumExpr(engine);
  text.autoModeTime = script::readNumAfterComma(engine);
  text.autoDialogMax = script::readNumAfterComma(engine);
}

void kidokumodeCommand(Engine& engine) { engine.text.readSkipStop = readNumExpr(engine) != 0; }

void kidokuskipCommand(Engine& engine) { engine.hooks.text.loadReadFlags(engine); }

void skipoffCommand(Engine& engine) {
  engine.script.skipMode = false;
  engine.script.autoMode = false;
}

void isskipCommand(Engine& engine) {
  const int number = script::readNumericVariable(engine, "isskipの引数は数字変数です。");
  engine.variables.setNum(number, engine.script.autoMode ? 2 : engine.script.skipMode ? 1 : 0);
}

void ispageCommand(Engine& engine) {
  const int number = script::readNumericVariable(engine, "ispageの引数は数字変数です。");
  engine.variables.setNum(number, engine.text.textGosubWaitKind);
}

// Two numeric variables, both checked with the command's message.
std::pair<int, int> readTwoVariables(Engine& engine, std::string_view message) {
  const int first = script::readNumericVariable(engine, message);
  expectComma(engine);
  return {first, script::readNumericVariable(engine, message)};
}

void getnextlineCommand(Engine& engine) {
  auto [x, y] = readTwoVariables(engine, "getnextlineの第１，２引数は数字変数です。");
  const TextState& text = engine.text;
  engine.variables.setNum(x, text.textLeft);
  engine.variables.setNum(y, base::wrap32(text.textTop + (int64_t{text.line} + 1) * text.pitchY));
}

void getcursorposCommand(Engine& engine) {
  auto [x, y] = readTwoVariables(engine, "getcurposの第１，２引数は数字変数です。");
  const PixelPoint cell = cursorCellPosition(engine.text, false);
  engine.variables.setNum(x, cell.x);
  engine.variables.setNum(y, cell.y);
}

void gettextCommand(Engine& engine) {
  const int number = script::readStringVariable(engine, "gettextの引数は文字変数です。");
  std::string page = engine.log.current;
  std::erase(page, '\n');
  engine.variables.setStr(number, page);
}

void setcolorCommand(Engine& engine) {
  const int number = readNumExpr(engine);
  expectComma(engine);
  if (number < 0 || number > 255) script::scriptError(sjis("setcolorの番号は0-255です"), sjis("エラー"));
  engine.text.colourTable[static_cast<size_t>(number)] = script::readColourArgument(engine, "色指定が不正です。", "構文エラー");
}

void linkcolorCommand(Engine& engine) {
  TextColour& colour = engine.text.linkColour;
  colour.red = static_cast<uint8_t>(readNumExpr(engine));
  colour.green = static_cast<uint8_t>(script::readNumAfterComma(engine));
  colour.blue = static_cast<uint8_t>(script::readNumAfterComma(engine));
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"automode", automodeCommand, kDefinitionOnly},            // the AUTO menu item is offered
    {"automode_time", automodeTimeCommand},                    // how long auto mode waits at a click wait
    {"automode_time2", automodeTime2Command},                  // the auto-speed dialog's range and the auto-mode time
    {"br", brCommand},                                         // start a new line of text
    {"clickskippage", clickskippageCommand, kDefinitionOnly},  // a click during text skips to the end of the page
    {"clickstr", clickstrCommand, kDefinitionOnly},            // characters after which a click wait comes by itself
    {"defaultspeed", defaultspeedCommand, kDefinitionOnly},    // the slow, normal and fast text speeds
    {"getcursorpos", getcursorposCommand},                     // where the next character goes
    {"getnextline", getnextlineCommand},                       // where the next line starts
    {"gettext", gettextCommand},                               // the text of the page being written
    {"isskip", isskipCommand},                                 // 2 in auto mode, 1 in skip mode, else 0
    {"ispage", ispageCommand},                                 // whether the text subroutine was called for a page wait
    {"kidokumode", kidokumodeCommand},                         // whether unread text stops skipping
    {"kidokuskip", kidokuskipCommand, kDefinitionOnly},        // remember which text has been read
    {"linkcolor", linkcolorCommand, kDefinitionOnly},          // the colour of text links
    {"puttext", puttextCommand},                               // show this string as text
    {"rubyoff", rubyoffCommand},                               // no more ruby
    {"rubyon", rubyonCommand},      // ruby over (base/reading) groups, with its cell size and face
    {"setcolor", setcolorCommand},  // a colour of the table read by &n in text
    {"settextspeed", settextspeedCommand, kDefinitionOnly},  // the range of the text-speed dialog
    {"skipoff", skipoffCommand},                             // end skip and auto mode
    {"texec", texecCommand},                                 // end the wait the text subroutine was called for
    {"textcommit", textcommitCommand},                       // put the page written so far into the log
    {"textspeed", textspeedCommand},                         // milliseconds per character
    {"textspeeddefault", textspeeddefaultCommand},           // back to the speed chosen in the menu
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> textDisplayCommands() { return text::kRows; }
}  // namespace torvane::script
