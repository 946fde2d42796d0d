// lookbackflush, lookbackon, lookbackoff, lookbackbutton, lookbacksp, lookbackcolor,
// lookbackvoice, maxkaisoupage, getlog, rlookback, checkpage.

#include "base/cp932.h"
#include "graphics/image_loader.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"
#include "text/text_log.h"

namespace torvane::text {
namespace {

void lookbackflushCommand(Engine& engine) { clearLog(engine); }
void lookbackonCommand(Engine& engine) { engine.log.logEnabled = true; }
void lookbackoffCommand(Engine& engine) { engine.log.logEnabled = false; }

void lookbackbuttonCommand(Engine& engine) {
  for (size_t i = 0; i < engine.log.buttonImages.size(); ++i) {
    if (i > 0) script::expectComma(engine);
    std::string file = script::readStrTerm(engine);
    graphics::load_image(engine, engine.log.buttonImages[i], file);
  }
}

void lookbackspCommand(Engine& engine) {
  LookbackSprites sprites;
  sprites.older = script::readNumExpr(engine);
  script::expectComma(engine);
  sprites.newer = script::readNumExpr(engine);
  engine.log.buttonSprites = sprites;
}

void lookbackcolorCommand(Engine& engine) {
  engine.log.lookbackColour =
      textColourOf(script::readColourArgument(engine, "lookbackcolorのパラメータは#rrggbbの色指定です。"));
}

void lookbackvoiceCommand(Engine& engine) { engine.log.lookbackVoice = script::readStrTerm(engine); }

void maxkaisoupageCommand(Engine& engine) { engine.log.maxPages = script::readNumExpr(engine); }

void getlogCommand(Engine& engine) {
  int number = script::readStringVariable(engine, "gettextの引数は文字変数です。");
  script::expectComma(engine);
  int page = script::readNumExpr(engine);
  // A page beyond the log gives an empty text.
  engine.variables.setStr(number, pageText(engine, page).value_or(""));
}

void rlookbackCommand(Engine& engine) { engine.subroutines.rightClickMode = -1; }

void checkpageCommand(Engine& engine) {
  int number = script::readNumericVariable(engine, "checkpageの第一引数は数字変数です。");
  script::expectComma(engine);
  int pages = script::readNumExpr(engine);
  engine.variables.setNum(number, engine.log.pageCount() >= pages ? 1 : 0);
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"checkpage", checkpageCommand},  // whether the log holds at least so many pages
    {"getlog", getlogCommand},        // the text of a page of the log, counted back from the newest
    {"lookbackbutton", lookbackbuttonCommand, kDefinitionOnly},  // the images of the lookback screen's page buttons
    {"lookbackcolor", lookbackcolorCommand, kDefinitionOnly},    // the colour of the text in the lookback screen
    {"lookbackflush", lookbackflushCommand},                     // forget the log
    {"lookbackoff", lookbackoffCommand},                         // stop keeping the log
    {"lookbackon", lookbackonCommand},                           // keep the log again
    {"lookbacksp", lookbackspCommand, kDefinitionOnly},          // two sprites serve as the lookback screen's buttons
    {"lookbackvoice", lookbackvoiceCommand, kDefinitionOnly},    // the sound of turning a page in the lookback screen
    {"maxkaisoupage", maxkaisoupageCommand, kDefinitionOnly},    // how many pages the log keeps
    {"rlookback", rlookbackCommand, kDefinitionOnly},            // a right click opens the lookback screen
};

}  // namespace
}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> logCommands() { return text::kRows; }
}  // namespace torvane::script
