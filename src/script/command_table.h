#pragma once
// A subsystem's commands as rows of a table; the dispatcher merges the tables in the fixed
// order of the command index.

#include <span>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::script {

using CommandHandler = void (*)(Engine&);

struct CommandRow {
  std::string_view name;
  CommandHandler handler;
};

// Each subsystem's table (defined next to its handlers).
std::span<const CommandRow> executorCommands();
std::span<const CommandRow> variableCommands();
std::span<const CommandRow> errorCommands();
std::span<const CommandRow> waitCommands();
std::span<const CommandRow> clickCommands();
std::span<const CommandRow> trapCommands();
std::span<const CommandRow> logCommands();
std::span<const CommandRow> windowCommands();
std::span<const CommandRow> menuCommands();
std::span<const CommandRow> archiveCommands();
std::span<const CommandRow> languageCommands();  // control flow, arithmetic, strings, files, boxes
std::span<const CommandRow> graphicsCommands();
std::span<const CommandRow> sceneCommands();
std::span<const CommandRow> effectCommands();
std::span<const CommandRow> fontCommands();
std::span<const CommandRow> textWindowCommands();
std::span<const CommandRow> textFieldCommands();
std::span<const CommandRow> textDisplayCommands();
std::span<const CommandRow> screenEffectCommands();
std::span<const CommandRow> imageUtilityCommands();
std::span<const CommandRow> choiceCommands();
std::span<const CommandRow> systemMenuCommands();
std::span<const CommandRow> buttonCommands();
std::span<const CommandRow> buttonWaitCommands();
std::span<const CommandRow> soundCommands();
std::span<const CommandRow> saveCommands();
std::span<const CommandRow> pluginCommands();
std::span<const CommandRow> pageSpriteCommands();
std::span<const CommandRow> movieCommands();

}  // namespace torvane::script
