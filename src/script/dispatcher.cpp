#include "script/dispatcher.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/command_index.h"
#include "script/command_table.h"
#include "script/debug_window.h"
#include "script/error.h"
#include "script/labels.h"
#include "sound/voice_shortcuts.h"

#include <stdexcept>
#include <unordered_map>

namespace torvane::script {

using base::sjis;

namespace {

struct BuiltIn {
  CommandHandler handler;
  bool definitionOnly;
};

// The index gives every name its place and phase; the subsystem tables give the handlers.
// A name of the index without a handler is not built in yet and is dispatched as unknown.
std::unordered_map<std::string, BuiltIn> buildTable() {
  std::unordered_map<std::string, bool> definitionOnly;
  for (const CommandIndexEntry& entry : kCommandIndex) definitionOnly.emplace(entry.name, entry.definitionOnly);
  std::unordered_map<std::string, BuiltIn> table;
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
      table.emplace(std::string(row.name), BuiltIn{row.handler, indexed->second});
    }
  }
  return table;
}

const std::unordered_map<std::string, BuiltIn>& builtIns() {
  static const std::unordered_map<std::string, BuiltIn> table = buildTable();
  return table;
}

bool callUserCommand(Engine& engine, const std::string& name) {
  for (const std::string& userCommand : engine.subroutines.userCommands) {
    if (userCommand != name) continue;
    if (engine.callStack.depth() > 999)
      scriptError(sjis("defsub文のせいでスタックが溢れました。"), sjis("スタックエラー"));
    engine.callStack.push(engine.script.cursor);
    jumpToLabel(engine, name);
    return true;
  }
  return false;
}

bool runBuiltIn(Engine& engine, const std::string& name, Phase phase) {
  auto found = builtIns().find(name);
  if (found == builtIns().end()) return false;
  if (found->second.definitionOnly && phase != Phase::Define) return false;
  found->second.handler(engine);
  return true;
}

bool playVoiceShortcut(Engine& engine, const std::string& name) {
  using sound::VoiceShortcut;
  if (name.rfind("v", 0) == 0) return sound::playVoiceShortcut(engine, VoiceShortcut::Wave, name.substr(1)), true;
  if (name.rfind("dv", 0) == 0) return sound::playVoiceShortcut(engine, VoiceShortcut::Channel0, name.substr(2)), true;
  if (name.rfind("mv", 0) == 0) return sound::playVoiceShortcut(engine, VoiceShortcut::Mp3, name.substr(2)), true;
  return false;
}

}  // namespace

bool hasBuiltInHandler(const std::string& name) { return builtIns().count(name) != 0; }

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
  if (playVoiceShortcut(engine, command)) return;
  scriptError(sjis("不正な命令\"") + command + sjis("\"です。"), sjis("構文エラー"));
}

}  // namespace torvane::script
