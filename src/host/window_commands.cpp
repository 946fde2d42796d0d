// mousecursor, minimizewindow, isfull, getwindowsize, usewheel, useescspc, ctrlalt: the window,
// the pointer and the input switches.

#include "archive/archive_set.h"
#include "base/file_bytes.h"
#include "base/cp932.h"
#include "base/warnings.h"
#include "host/cursor_file.h"
#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

namespace torvane::host {

using base::sjis;

namespace {

// A bare word at the cursor, as written (letters, digits and underscores).
std::string readBareWord(Engine& engine) {
  script::ScriptState& script = engine.script;
  int start = script.cursor;
  while (std::isalnum(script.current()) || script.current() == '_') ++script.cursor;
  std::string word = script.buffer.substr(start, script.cursor - start);
  script::skipBlanks(engine);
  return word;
}

void mousecursorCommand(Engine& engine) {
  if (script::skipBlanks(engine) == 'o') {
    if (readBareWord(engine) != "off")
      script::scriptError(sjis("mousecursorのパラメータは、offかファイル名です。"), sjis("エラー"));
    engine.platform.setStandardCursor();
    engine.host.customCursor = false;
    return;
  }
  std::string name = script::readStrTerm(engine);
  std::optional<std::filesystem::path> path = engine.files.find(name);
  std::optional<std::filesystem::path> extracted;
  if (!path || !std::filesystem::is_regular_file(*path)) path = extracted = archive::openResource(engine, name);
  if (!path) script::scriptError(sjis("カーソルファイルが見つかりません。"), sjis("エラー"));
  host::CursorDecodeResult decoded = host::decodeCursorFile(base::readFileBytes(*path).value_or(std::vector<uint8_t>()));
  if (extracted) {
    std::error_code error;
    std::filesystem::remove(*extracted, error);
  }
  // A file that is no pointer image is not one of the command's errors: the pointer stays as it
  // is, rather than turning invisible, and the game goes on.
  if (!decoded.failure.empty()) {
    base::warnAboutFile(name, "not used as the pointer: " + decoded.failure);
    return;
  }
  const host::CursorImage& image = decoded.image;
  engine.platform.setCursorImage(image.rgba.data(), image.width, image.height, image.hotX, image.hotY);
  engine.host.customCursor = true;
}

void minimizewindowCommand(Engine& engine) {
  // `fullScreen` stays as it is: restoring the window enters full screen again.
  engine.platform.minimizeWindow();
}

void isfullCommand(Engine& engine) {
  int number = script::readNumericVariable(engine, "isfullの引数は数字変数です。");
  engine.variables.setNum(number, engine.host.fullScreen ? 1 : 0);
  engine.variables.applyLimits();
}

void getwindowsizeCommand(Engine& engine) {
  constexpr const char* kNotAVariable = "getwindowsizeの引数は数字変数です。";
  int width = script::readNumericVariable(engine, kNotAVariable);
  script::expectComma(engine);
  int height = script::readNumericVariable(engine, kNotAVariable);
  engine.variables.setNum(width, engine.script.screenWidth);
  engine.variables.setNum(height, engine.script.screenHeight);
  engine.variables.applyLimits();
}

void usewheelCommand(Engine& engine) { engine.host.switches.useWheel = true; }

void useescspcCommand(Engine& engine) { engine.host.switches.useEscSpace = true; }

void ctrlaltCommand(Engine& engine) { engine.host.switches.ctrlAlt = true; }

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"ctrlalt", ctrlaltCommand, kDefinitionOnly},      // skip only while Control and Alt are held together
    {"getwindowsize", getwindowsizeCommand},           // the screen's width and height into two variables
    {"isfull", isfullCommand},                         // 1 in full screen, 0 in a window
    {"minimizewindow", minimizewindowCommand},         // minimise the window
    {"mousecursor", mousecursorCommand},               // the pointer's image from a file, or off for the arrow
    {"useescspc", useescspcCommand, kDefinitionOnly},  // let Escape and Space end button waits
    {"usewheel", usewheelCommand, kDefinitionOnly},    // let the mouse wheel end button waits
};

}  // namespace

}  // namespace torvane::host

namespace torvane::script {
std::span<const CommandRow> windowCommands() { return host::kRows; }
}  // namespace torvane::script
