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
#include <stdexcept>
#include <unordered_map>

namespace torvane::script {

using base::sjis;

namespace {

struct BuiltIn {
  CommandHandler handler;
  bool definitionOnly;
};

struct BuiltInTable {
  std::vector<BuiltIn> commands;
  std::unordered_map<std::string, uint16_t> numbers;  // name -> index into commands
};

// The index gives every name its place and phase; the subsystem tables give the handlers.
// A name of the index without a handler is not built in yet and is dispatched as unknown.
BuiltInTable buildTable() {
  std::unordered_map<std::string, bool> definitionOnly;
  for (const CommandIndexEntry& entry : kCommandIndex) definitionOnly.emplace(entry.name, entry.definitionOnly);
  BuiltInTable table;
  for (auto rows : {executorCommands(), variableCommands(), errorCommands(), waitCommands(), clickCommands(),
                    trapCommands(), logCommands(), windowCommands(), menuCommands(), archiveCommands(), languageCommands(),
                    graphicsCommands(), sceneCommands(), effectCommands(), fontCommands(), textWindowCommands(),
                    textFieldCommands(), textDisplayCommands(), screenEffectCommands(), imageUtilityCommands(),
                    choiceCommands(), systemMenuCommands(), buttonCommands(), buttonWaitCommands(), soundCommands(),
                    saveCommands(), pluginCommands(), pageSpriteCommands(), movieCommands()}) {
    for (const CommandRow& row : rows) {
      auto indexed = definitionOnly.find(std::string(row.name));
      if (indexed == definitionOnly.end())
        throw std::logic_error("command " + std::string(row.name) + " is not in the command index");
      if (table.numbers.emplace(std::string(row.name), static_cast<uint16_t>(table.commands.size())).second)
        table.commands.push_back(BuiltIn{row.handler, indexed->second});
    }
  }
  return table;
}

const BuiltInTable& builtIns() {
  static const BuiltInTable table = buildTable();
  return table;
}

const BuiltIn* findBuiltIn(const std::string& name) {
  auto found = builtIns().numbers.find(name);
  return found == builtIns().numbers.end() ? nullptr : &builtIns().commands[found->second];
}

bool isUserCommand(const Engine& engine, const std::string& name) {
  const std::vector<std::string>& userCommands = engine.subroutines.userCommands;
  return std::find(userCommands.begin(), userCommands.end(), name) != userCommands.end();
}

bool callUserCommand(Engine& engine, const std::string& name) {
  if (!isUserCommand(engine, name)) return false;
  if (engine.callStack.depth() > 999) scriptError(sjis("defsub文のせいでスタックが溢れました。"), sjis("スタックエラー"));
  engine.callStack.push(engine.script.cursor);
  jumpToLabel(engine, name);
  return true;
}

bool runBuiltIn(Engine& engine, const std::string& name, Phase phase) {
  const BuiltIn* builtIn = findBuiltIn(name);
  if (!builtIn || (builtIn->definitionOnly && phase != Phase::Define)) return false;
  builtIn->handler(engine);
  return true;
}

// Reads the name at the ScriptCursor (leaving the cursor after it) and tells what it runs.
ResolvedCommand resolveCommand(Engine& engine) {
  ResolvedCommand command;
  command.offset = engine.script.cursor;
  std::string name = readToken(engine);
  const int nameLength = engine.script.cursor - command.offset;
  command.leavesPageEmpty = commandLeavesPageEmpty(name);
  if (nameLength > UINT8_MAX || name[0] == '_' || isUserCommand(engine, name)) return command;
  command.nameLength = static_cast<uint8_t>(nameLength);
  auto found = builtIns().numbers.find(name);
  if (found == builtIns().numbers.end()) return command;
  command.builtIn = found->second;
  command.kind = builtIns().commands[found->second].definitionOnly ? ResolvedKind::DefinitionOnly : ResolvedKind::BuiltIn;
  return command;
}

}  // namespace

ResolvedCommand resolveCommandAtCursor(Engine& engine) {
  ScriptState& script = engine.script;
  if (const ResolvedCommand* cached = script.commands.find(script.cursor)) return *cached;
  const ResolvedCommand command = resolveCommand(engine);
  script.commands.insert(command);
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
  if (script.resetPending) {
    resetGame(engine);
    return;
  }
  builtIns().commands[command.builtIn].handler(engine);
}

bool hasBuiltInHandler(const std::string& name) { return findBuiltIn(name) != nullptr; }

void dispatchCommand(Engine& engine, const std::string& name, Phase phase) {
  if (engine.script.resetPending) {
    resetGame(engine);
    return;
  }
  if (engine.debugWindow.open) debugTraceCommand(engine, name);
  bool forceBuiltIn = !name.empty() && name[0] == '_';
  std::string command = forceBuiltIn ? name.substr(1) : name;
  if (!forceBuiltIn && callUserCommand(engine, command)) return;
  if (runBuiltIn(engine, command, phase)) return;
  if (engine.hooks.script.playVoiceShortcut(engine, command)) return;
  scriptError(sjis("不正な命令\"") + command + sjis("\"です。"), sjis("構文エラー"));
}

}  // namespace torvane::script
