// mesbox, yesnobox, okcancelbox, testfunc, input, inputstr, inputnum.

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/input_dialog.h"
#include "script/lexer.h"

namespace torvane::script {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

namespace {

// A modal box: the engine timer does not run while it is shown, and the player is waited for.
MessageBoxAnswer showBox(Engine& engine, const std::string& message, const std::string& title,
                         MessageBoxButtons buttons) {
  bool timerWasRunning = engine.loop.engineTimer.running;
  loop::stopEngineTimer(engine);
  MessageBoxAnswer answer = [&] {
    loop::PlayerWait wait(engine);
    return engine.platform.messageBox(base::sjisToUtf8(message), base::sjisToUtf8(title), buttons,
                                      platform::MessageBoxIcon::None);
  }();
  if (timerWasRunning) loop::startEngineTimer(engine);
  return answer;
}

void mesboxCommand(Engine& engine) {
  std::string message = readStrTerm(engine);
  expectComma(engine);
  std::string title = readStrTerm(engine);
  showBox(engine, message, title, MessageBoxButtons::Ok);
}

void askWithBox(Engine& engine, const char* messageUtf8, MessageBoxButtons buttons, MessageBoxAnswer yes) {
  int variable = readNumericVariable(engine, messageUtf8);
  expectComma(engine);
  std::string message = readStrTerm(engine);
  expectComma(engine);
  std::string title = readStrTerm(engine);
  engine.variables.setNum(variable, showBox(engine, message, title, buttons) == yes ? 1 : 0);
}

void yesnoboxCommand(Engine& engine) {
  askWithBox(engine, "yesnoboxの引数は数字変数です。", MessageBoxButtons::YesNo, MessageBoxAnswer::Yes);
}

void okcancelboxCommand(Engine& engine) {
  askWithBox(engine, "okcancelboxの引数は数字変数です。", MessageBoxButtons::OkCancel, MessageBoxAnswer::Ok);
}

void testfuncCommand(Engine& engine) {
  showBox(engine, engine.sound.cd.cdDrive, "testfunc:", MessageBoxButtons::Ok);
}

// The optional sizes after the other arguments: dialog width and height, edit box width and
// height, in points.
void readDialogSizes(Engine& engine, InputDialogSettings& settings) {
  settings.inputSized = skipBlanks(engine) == ',';
  if (!settings.inputSized) return;
  for (int* size : {&settings.inputWidth, &settings.inputHeight, &settings.inputEditWidth, &settings.inputEditHeight}) {
    expectComma(engine);
    *size = readNumExpr(engine);
  }
}

// inputstr and input: $var, prompt, [default,] maxlength, fullwidth [, sizes].
void askForText(Engine& engine, const char* messageUtf8, bool withDefault) {
  InputDialogSettings& settings = engine.inputDialog;
  int variable = readStringVariable(engine, messageUtf8);
  expectComma(engine);
  settings.inputPrompt = base::truncateSjis(readStrTerm(engine), kInputTextCapacity);
  settings.inputDefault.clear();
  if (withDefault) {
    expectComma(engine);
    settings.inputDefault = base::truncateSjis(readStrTerm(engine), kInputTextCapacity);
  }
  expectComma(engine);
  settings.inputMaxLength = readNumExpr(engine);
  expectComma(engine);
  settings.inputFullWidth = readNumExpr(engine) != 0;
  readDialogSizes(engine, settings);
  runInputDialog(engine);
  engine.variables.setStr(variable, settings.inputPrompt);
}

void inputstrCommand(Engine& engine) { askForText(engine, "inputstrの第一引数は文字変数です。", false); }

void inputCommand(Engine& engine) { askForText(engine, "inputの第一引数は文字変数です。", true); }

void inputnumCommand(Engine& engine) {
  InputDialogSettings& settings = engine.inputDialog;
  int variable = readNumericVariable(engine, "inputnumの第一引数は数字変数です。");
  expectComma(engine);
  settings.inputPrompt = base::truncateSjis(readStrTerm(engine), kInputTextCapacity);
  settings.inputDefault.clear();
  settings.inputMaxLength = kNumericInput;
  settings.inputFullWidth = false;
  readDialogSizes(engine, settings);
  runInputDialog(engine);
  engine.variables.setNum(variable, textToNumber(settings.inputPrompt));
}

constexpr CommandRow kRows[] = {
    {"input", inputCommand},              // $var = text the player types, offering a default
    {"inputnum", inputnumCommand},        // %var = a number the player types
    {"inputstr", inputstrCommand},        // $var = text the player types
    {"mesbox", mesboxCommand},            // show a message with an OK button
    {"okcancelbox", okcancelboxCommand},  // ask OK or Cancel: %var = 1 for OK
    {"testfunc", testfuncCommand},        // show the CD drive setting (a diagnostic)
    {"yesnobox", yesnoboxCommand},        // ask yes or no: %var = 1 for yes
};

}  // namespace

std::span<const CommandRow> dialogCommands() { return kRows; }

}  // namespace torvane::script
