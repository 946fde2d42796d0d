// savegame, savegame2, loadgame, savefileexist, getsavestr, savetime, savetime2, saveon,
// saveoff, and the switches of the persistent files: globalon,
// filelog, labellog, savedir.

#include "base/cp932.h"
#include "engine/engine.h"
#include "save/persistent.h"
#include "save/save_game.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"

namespace torvane::save {

using script::expectComma;
using script::readNumExpr;
using script::readStrTerm;

namespace {

void savegameCommand(Engine& engine) { warnIfNotWritten(saveGame(engine, readNumExpr(engine))); }

void savegame2Command(Engine& engine) {
  const int slot = readNumExpr(engine);
  expectComma(engine);
  warnIfNotWritten(saveGame(engine, slot, readStrTerm(engine)));
}

void loadgameCommand(Engine& engine) {
  loadGame(engine, readNumExpr(engine));
  engine.waits.gameLoaded = true;
}

void savefileexistCommand(Engine& engine) {
  const int number = script::readNumericVariable(engine, "savefileexistの第一引数は数字変数です。", "エラー");
  expectComma(engine);
  engine.variables.setNum(number, slotExists(engine, readNumExpr(engine)) ? 1 : 0);
}

void getsavestrCommand(Engine& engine) {
  const int number = script::readStringVariable(engine, "getsavestrの第一引数は文字列変数です。");
  expectComma(engine);
  std::optional<std::string> text = slotTrailer(engine, readNumExpr(engine));
  engine.variables.setStr(number, text.value_or(std::string()));
  engine.returnRegisters.ret_value = text ? 0 : 1;
}

// The variables after the slot number, each checked with its own message.
template <size_t Count>
std::array<int, Count> readTimeVariables(Engine& engine, const char* command) {
  static constexpr const char* kOrdinals[] = {"二", "三", "四", "五", "六"};
  std::array<int, Count> numbers{};
  for (size_t i = 0; i < Count; ++i) {
    expectComma(engine);
    numbers[i] = script::readNumericVariable(
        engine, std::string(command) + "の第" + kOrdinals[i] + "引数は数字変数です。");
  }
  return numbers;
}

void savetimeCommand(Engine& engine) {
  const int slot = readNumExpr(engine);
  const std::array<int, 4> numbers = readTimeVariables<4>(engine, "savedate");
  std::optional<SlotTime> time = slotTime(engine, slot);
  if (!time) {
    engine.variables.setNum(numbers[0], 0);
    return;
  }
  const int values[4] = {time->month, time->day, time->hour, time->minute};
  for (size_t i = 0; i < 4; ++i) engine.variables.setNum(numbers[i], values[i]);
}

void savetime2Command(Engine& engine) {
  const int slot = readNumExpr(engine);
  const std::array<int, 5> numbers = readTimeVariables<5>(engine, "savedate2");
  std::optional<SlotTime> time = slotTime(engine, slot);
  if (!time) {
    engine.variables.setNum(numbers[1], 0);
    return;
  }
  const int values[5] = {time->year, time->month, time->day, time->hour, time->minute};
  for (size_t i = 0; i < 5; ++i) engine.variables.setNum(numbers[i], values[i]);
}

void saveonCommand(Engine& engine) { engine.script.saveOn = true; }
void saveoffCommand(Engine& engine) { engine.script.saveOn = false; }
void globalonCommand(Engine& engine) { engine.saves.globalOn = true; }
void filelogCommand(Engine& engine) { engine.saves.fileLogOn = true; }
void labellogCommand(Engine& engine) { engine.saves.labelLogOn = true; }

void savedirCommand(Engine& engine) {
  SaveState& saves = engine.saves;
  std::string folder = readStrTerm(engine).substr(0, 255);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  saves.saveFolder = std::move(folder);
  saves.saveFolderFromScript = true;
  engine.nameLogs.files.clear();
  engine.nameLogs.labels.clear();
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"getsavestr", getsavestrCommand},               // the text savegame2 stored with a slot
    {"loadgame", loadgameCommand},                   // load a slot and go on from its save point
    {"savefileexist", savefileexistCommand},         // whether a slot holds a save
    {"savegame", savegameCommand},                   // save the last save point into a slot
    {"savegame2", savegame2Command},                 // the same, with a text the slot screen can show
    {"saveoff", saveoffCommand},                     // no save points until saveon
    {"saveon", saveonCommand},                       // save points at every new page again
    {"savetime", savetimeCommand},                   // when a slot was saved: month, day, hour, minute
    {"savetime2", savetime2Command},                 // the same with the year
    {"filelog", filelogCommand, kDefinitionOnly},    // remember the images shown, between runs
    {"globalon", globalonCommand, kDefinitionOnly},  // keep the global variables between runs
    {"labellog", labellogCommand, kDefinitionOnly},  // remember the labels passed, between runs
    {"savedir", savedirCommand, kDefinitionOnly},    // the folder slots and kept files go into
};

}  // namespace

}  // namespace torvane::save

namespace torvane::script {
std::span<const CommandRow> saveCommands() { return save::kRows; }
}  // namespace torvane::script
