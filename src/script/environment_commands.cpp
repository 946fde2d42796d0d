// date, time, getreg, getini, getversion, versionstr, caption.

#include "base/cp932.h"
#include "base/game_files.h"
#include "base/ini_file.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "platform/user_config.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"

#include <ctime>

namespace torvane::script {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kEngineVersion = 260;
constexpr size_t kValueCapacity = 255;

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Three numeric variables, each with its own message when it is not written with '%'.
void storeThree(Engine& engine, const char* const (&messagesUtf8)[3], const int32_t (&values)[3]) {
  int variables[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) expectComma(engine);
    variables[i] = readNumericVariable(engine, messagesUtf8[i], "構文エラー", VariableNumber::Expression);
  }
  for (int i = 0; i < 3; ++i) engine.variables.setNum(variables[i], values[i]);
}

void dateCommand(Engine& engine) {
  std::tm now = localNow();
  storeThree(engine, {"dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。", "dateの第三引数は数字変数です。"},
             {(now.tm_year + 1900) % 100, now.tm_mon + 1, now.tm_mday});
}

void timeCommand(Engine& engine) {
  std::tm now = localNow();
  storeThree(engine, {"timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。", "timeの第三引数は数字変数です。"},
             {now.tm_hour, now.tm_min, now.tm_sec});
}

void getregCommand(Engine& engine) {
  int variable = readStringVariable(engine, "getregの第一引数は文字変数です。", "構文エラー", VariableNumber::Expression);
  expectComma(engine);
  std::string key = readStrTerm(engine);
  expectComma(engine);
  std::string value = readStrTerm(engine);
  // The registry file is a Linux configuration file, written in UTF-8.
  std::optional<std::string> text = platform::readRegistryValue(base::sjisToUtf8(key), base::sjisToUtf8(value));
  std::string sjisText = text ? base::utf8ToSjis(*text) : std::string();
  engine.variables.setStr(variable, base::truncateSjis(sjisText, kValueCapacity));
}

// A name with a folder is a file of the game (or an absolute path); a bare name is looked up
// in the user's configuration folder, where the profile functions keep their files here.
std::optional<fs::path> findProfileFile(Engine& engine, const std::string& name) {
  bool hasFolder = base::splitScriptPath(name).size() > 1 || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
  if (hasFolder) return engine.files.find(name);
  std::optional<fs::path> folder = platform::userConfigFolder();
  if (!folder) return std::nullopt;
  return base::GameFiles(*folder).find(name);
}

void getiniCommand(Engine& engine) {
  int variable = readStringVariable(engine, "getiniの第一引数は文字変数です。", "構文エラー", VariableNumber::Expression);
  expectComma(engine);
  std::string file = readStrTerm(engine);
  expectComma(engine);
  std::string section = readStrTerm(engine);
  expectComma(engine);
  std::string key = readStrTerm(engine);
  std::optional<std::string> value;
  if (std::optional<fs::path> path = findProfileFile(engine, file))
    value = base::readIniValue(*path, section, key, base::TextEncoding::ShiftJis);
  engine.variables.setStr(variable, value ? base::truncateSjis(*value, kValueCapacity) : std::string());
}

void getversionCommand(Engine& engine) {
  int variable =
      readNumericVariable(engine, "getversionの第一引数は数字変数です。", "構文エラー", VariableNumber::Expression);
  engine.variables.setNum(variable, kEngineVersion);
  engine.variables.applyLimits();
}

void versionstrCommand(Engine& engine) {
  std::string first = readStrTerm(engine);
  expectComma(engine);
  std::string second = readStrTerm(engine);
  engine.host.versionTexts = {base::truncateSjis(first, kValueCapacity),
                              base::truncateSjis(second, kValueCapacity)};
}

void captionCommand(Engine& engine) { engine.platform.setWindowTitle(base::sjisToUtf8(readStrTerm(engine))); }

constexpr CommandRow kRows[] = {
    {"caption", captionCommand},                         // set the window's title
    {"date", dateCommand, kLeavesPageEmpty},             // today: year (two digits), month, day
    {"getini", getiniCommand},                           // $var = a value of an INI file
    {"getreg", getregCommand},                           // $var = a value of the user's registry
    {"getversion", getversionCommand},                   // %var = the engine's version number
    {"time", timeCommand, kLeavesPageEmpty},             // now: hour, minute, second
    {"versionstr", versionstrCommand, kDefinitionOnly},  // the two lines of the version box
};

}  // namespace

std::span<const CommandRow> environmentCommands() { return kRows; }

}  // namespace torvane::script
