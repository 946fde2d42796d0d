#include "script/dispatcher.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/command_index.h"
#include "script/command_table.h"
#include "script/debug_window.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"

#include <algorithm>
#include <optional>

namespace torvane::script {

using base::sjis;

namespace {

// Read on every command statement, so kept where the fast path reaches it without a call.
std::span<const CommandRow> builtIns() {
  static const std::span<const CommandRow> rows = builtInCommands();
  return rows;
}

bool isUserCommand(const Engine& engine, const std::string& name) {
  const std::vector<std::string>& userCommands = engine.subroutines.userCommands;
  return std::find(userCommands.begin(), userCommands.end(), name) != userCommands.end();
}

bool callUserCommand(Engine& engine, const std::string& name) {
  if (!isUserCommand(engine, name)) return false;
  engine.callStack.push(engine.script.cursor, "defsub文のせいでスタックが溢れました。");
  jumpToLabel(engine, name);
  return true;
}

bool runBuiltIn(Engine& engine, const std::string& name, Phase phase) {
  const CommandRow* row = findBuiltInCommand(name);
  if (!row || (row->facts.definitionOnly && phase != Phase::Define)) return false;
  row->handler(engine);
  return true;
}

// Reads the name at the ScriptCursor (leaving the cursor after it) and tells what it runs.
ResolvedCommand resolveCommand(Engine& engine) {
  ResolvedCommand command;
  command.offset = engine.script.cursor;
  std::string name = readToken(engine);
  const int nameLength = engine.script.cursor - command.offset;
  // By the name as written: a user command of the same name leaves the page empty too.
  const std::optional<uint16_t> number = builtInCommandNumber(name);
  command.leavesPageEmpty = number && builtIns()[*number].facts.leavesPageEmpty;
  if (nameLength > UINT8_MAX || name[0] == '_' || isUserCommand(engine, name) || !number) return command;
  command.nameLength = static_cast<uint8_t>(nameLength);
  command.builtIn = *number;
  command.kind = builtIns()[*number].facts.definitionOnly ? ResolvedKind::DefinitionOnly : ResolvedKind::BuiltIn;
  return command;
}

}  // namespace

ResolvedCommand resolveCommandAtCursor(Engine& engine) {
  ScriptState& script = engine.script;
  if (const ResolvedCommand* cached = script.commands.find(script.cursor)) return *cached;
  const ResolvedCommand command = resolveCommand(engine);
  script.commands.insert(command);
  // A cache hit leaves the cursor on the name, so a miss puts it back there too.
  script.cursor = command.offset;
  return command;
}

void runCommandStatement(Engine& engine, const ResolvedCommand& command, Phase phase) {
  ScriptState& script = engine.script;
  script.statementStart = command.offset;
  const bool runsHere = command.kind == ResolvedKind::BuiltIn ||
                        (command.kind == ResolvedKind::DefinitionOnly && phase == Phase::Define);
  // The debug window traces every command by its name, which only the slow path reads.
  if (!runsHere || engine.debugWindow.open) {
    script.cursor = command.offset;
    dispatchCommand(engine, readToken(engine), phase);
    return;
  }
  script.cursor = command.offset + command.nameLength;
  builtIns()[command.builtIn].handler(engine);
}

void dispatchCommand(Engine& engine, const std::string& name, Phase phase) {
  if (engine.debugWindow.open) debugTraceCommand(engine, name);
  bool forceBuiltIn = !name.empty() && name[0] == '_';
  std::string command = forceBuiltIn ? name.substr(1) : name;
  if (!forceBuiltIn && callUserCommand(engine, command)) return;
  if (runBuiltIn(engine, command, phase)) return;
  if (engine.hooks.script.playVoiceShortcut(engine, command)) return;
  scriptError(sjis("不正な命令\"") + command + sjis("\"です。"), sjis("構文エラー"));
}

}  // namespace torvane::script
