// select, selgosub, selnum, selectcolor, selectvoice, and the custom-selection family csel,
// cselbtn, getcselnum, getcselstr, cselgoto.

#include "base/cp932.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/labels.h"
#include "script/lexer.h"
#include "text/text_log.h"
#include "text/text_window.h"
#include "ui/buttons.h"
#include "ui/choices.h"

namespace torvane::ui {
namespace {

using base::sjis;
using script::scriptError;

struct ChoiceList {
  std::vector<std::string> texts;
  std::vector<std::string> labels;
};

// After a comma the list may go on on the next line.
bool nextItem(Engine& engine) {
  if (script::skipBlanks(engine) != ',') return false;
  ++engine.script.cursor;
  script::skipBlanksAndNewlines(engine);
  return true;
}

// Pairs of text and label; a pair whose text is empty is left out, so a game can hide a choice
// with an empty string variable. Without labels (selnum) an empty text is simply left out.
ChoiceList readChoices(Engine& engine, bool withLabels, size_t capacity) {
  ChoiceList list;
  do {
    std::string text = script::readStrTerm(engine);
    std::string label;
    if (withLabels) {
      script::expectComma(engine);
      label = script::readLabel(engine);
    }
    if (text.empty()) continue;
    if (list.texts.size() == capacity)
      scriptError(sjis("選択肢が多すぎます。選択肢は" + std::to_string(capacity) + "個までです。"), sjis("エラー"));
    list.texts.push_back(std::move(text));
    list.labels.push_back(std::move(label));
  } while (nextItem(engine));
  return list;
}

enum class Outcome { Picked, Interrupted };

// The choice loop at the text cursor. While it runs the script position is the statement's
// start, so a right-click subroutine returns to the choice and it is offered again.
Outcome offer(Engine& engine, const ChoiceList& list, int& picked) {
  if (list.texts.empty()) return Outcome::Interrupted;
  const int afterArguments = engine.script.cursor;
  engine.script.cursor = engine.script.statementStart;
  picked = chooseOne(engine, list.texts, engine.text.column, engine.text.line);
  if (engine.subroutines.subroutineEntered) return Outcome::Interrupted;
  // A game loaded from the menu goes on where it was saved.
  if (!engine.waits.gameLoaded) engine.script.cursor = afterArguments;
  return Outcome::Picked;
}

// A requested reset is carried out, a loaded game goes on where it was saved.
bool resetOrLoaded(Engine& engine) {
  if (engine.script.resetRequested) {
    script::resetGame(engine);
    engine.script.resetRequested = false;
    return true;
  }
  if (engine.waits.gameLoaded) {
    engine.waits.gameLoaded = false;
    return true;
  }
  return false;
}

void endChoicePage(Engine& engine) {
  text::newPage(engine);
  text::commitLogPage(engine);
}

void runSelect(Engine& engine, bool asSubroutine) {
  const ChoiceList list = readChoices(engine, true, kMaxChoices);
  int picked = -1;
  if (offer(engine, list, picked) == Outcome::Interrupted || resetOrLoaded(engine)) return;
  endChoicePage(engine);
  if (picked < 0 || picked >= static_cast<int>(list.labels.size())) return;
  if (asSubroutine) engine.callStack.push(engine.script.cursor, "gosub文のせいでスタックが溢れました。");
  script::jumpToLabel(engine, list.labels[static_cast<size_t>(picked)]);
}

void selectCommand(Engine& engine) { runSelect(engine, false); }
void selgosubCommand(Engine& engine) { runSelect(engine, true); }

void selnumCommand(Engine& engine) {
  const int variable = script::readNumericVariable(engine, "selnumの第一引数は数値変数です。");
  script::expectComma(engine);
  const ChoiceList list = readChoices(engine, false, kMaxChoices);
  int picked = -1;
  if (offer(engine, list, picked) == Outcome::Interrupted) return;
  endChoicePage(engine);
  if (resetOrLoaded(engine)) return;
  engine.variables.setNum(variable, picked);
}

void selectcolorCommand(Engine& engine) {
  constexpr const char* kMessage = "selectcolorのパラメータが違います。";
  engine.ui.choices.selectOnColour = script::readColourArgument(engine, kMessage);
  script::expectComma(engine);
  engine.ui.choices.selectOffColour = script::readColourArgument(engine, kMessage);
}

void selectvoiceCommand(Engine& engine) {
  ChoiceVoices& voices = engine.ui.choices.voices;
  voices.open = script::readStrTerm(engine);
  script::expectComma(engine);
  voices.over = script::readStrTerm(engine);
  script::expectComma(engine);
  voices.click = script::readStrTerm(engine);
}

void cselCommand(Engine& engine) {
  ChoiceList list = readChoices(engine, true, kMaxCustomChoices);
  ChoiceState& choices = engine.ui.choices;
  choices.customTexts = std::move(list.texts);
  choices.customLabels = std::move(list.labels);
  engine.script.saveOn = false;
  engine.graphics.display.layerVisible = true;
  graphics::compose(engine);
  graphics::showInstantly(engine);
  script::jumpToLabel(engine, "customsel");
}

// A custom choice's number, checked against the texts csel stored.
size_t customChoice(Engine& engine, int32_t number, const char* command) {
  if (number < 0 || number >= static_cast<int32_t>(engine.ui.choices.customTexts.size()))
    scriptError(sjis(std::string(command) + "の選択肢番号" + std::to_string(number) + "はありません。"), sjis("エラー"));
  return static_cast<size_t>(number);
}

void cselbtnCommand(Engine& engine) {
  const int32_t choice = script::readNumExpr(engine);
  const int32_t number = script::readNumAfterComma(engine);
  const int32_t x = script::readNumAfterComma(engine);
  const int32_t y = script::readNumAfterComma(engine);
  const std::string& text = engine.ui.choices.customTexts[customChoice(engine, choice, "cselbtn")];
  const text::TextState& window = engine.text;
  const int length = static_cast<int>(text.size());
  ButtonSlot slot;
  slot.number = number;
  slot.left = x;
  slot.top = y;
  slot.width = window.vertical ? window.pitchX : length * window.pitchX / 2;
  slot.height = window.vertical ? length * window.pitchY / 2 : window.pitchY;
  slot.sourceX = -1 - choice;
  slot.sourceY = 0;
  appendButton(engine, std::move(slot));
}

void getcselnumCommand(Engine& engine) {
  const int variable = script::readNumericVariable(engine, "getcselnumの第一引数は数字変数です。");
  engine.variables.setNum(variable, static_cast<int32_t>(engine.ui.choices.customTexts.size()));
}

void getcselstrCommand(Engine& engine) {
  const int variable = script::readStringVariable(engine, "getcselstrの第一引数は文字変数です。");
  const int32_t number = script::readNumAfterComma(engine);
  engine.variables.setStr(variable, engine.ui.choices.customTexts[customChoice(engine, number, "getcselstr")]);
}

void cselgotoCommand(Engine& engine) {
  const size_t choice = customChoice(engine, script::readNumExpr(engine), "cselgoto");
  endChoicePage(engine);
  script::jumpToLabel(engine, engine.ui.choices.customLabels[choice]);
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"csel", cselCommand},                                 // record choices and hand them to *customsel
    {"cselbtn", cselbtnCommand},                           // a button showing one of the recorded choices
    {"cselgoto", cselgotoCommand},                         // jump to the label of a recorded choice
    {"getcselnum", getcselnumCommand},                     // how many choices csel recorded
    {"getcselstr", getcselstrCommand},                     // the text of a recorded choice
    {"select", selectCommand},                             // offer choices and jump to the picked one's label
    {"selectcolor", selectcolorCommand, kDefinitionOnly},  // colours of the lit and the other choices
    {"selectvoice", selectvoiceCommand, kDefinitionOnly},  // sounds when choices open, are pointed at and picked
    {"selgosub", selgosubCommand},                         // as select, calling the label as a subroutine
    {"selnum", selnumCommand},                             // offer choices and store the picked one's number
};

}  // namespace
}  // namespace torvane::ui

namespace torvane::script {
std::span<const CommandRow> choiceCommands() { return ui::kRows; }
}  // namespace torvane::script
