#pragma once
// A subsystem's commands as rows of a table: each command's name, handler and what the rest of
// the program needs to know about it. The command index merges the tables into one.

#include <cstdint>
#include <span>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::script {

using CommandHandler = void (*)(Engine&);

// How an argument names a file.
enum class FileKind : uint8_t {
  File,
  ImageTag,
  Library,  // "name.dll/parameters"
};

struct FileArgument {
  int8_t index = -1;  // of the argument naming the file the command loads; -1: none
  FileKind kind = FileKind::File;
};

struct CommandFacts {
  // Recognised only while the *define block runs.
  bool definitionOnly = false;
  // It only moves the script position or changes variables and the CallStack, never waiting: the
  // page stays empty and the next statement is a save point again. `return` is not among them: out
  // of a right-click subroutine it waits again. `if` and `notif` are: what they run after their
  // conditions is a statement of its own.
  bool leavesPageEmpty = false;
  FileArgument file = {};
};

inline constexpr CommandFacts kDefinitionOnly{.definitionOnly = true};
inline constexpr CommandFacts kLeavesPageEmpty{.leavesPageEmpty = true};

constexpr CommandFacts namesFile(int8_t argument, CommandFacts facts = {}) {
  facts.file = {argument, FileKind::File};
  return facts;
}
constexpr CommandFacts namesImage(int8_t argument, CommandFacts facts = {}) {
  facts.file = {argument, FileKind::ImageTag};
  return facts;
}
constexpr CommandFacts namesLibrary(int8_t argument, CommandFacts facts = {}) {
  facts.file = {argument, FileKind::Library};
  return facts;
}

struct CommandRow {
  std::string_view name;
  CommandHandler handler;
  CommandFacts facts = {};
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
// The script language's own: control flow, subroutines, arithmetic, strings, the environment,
// files and message boxes.
std::span<const CommandRow> controlCommands();
std::span<const CommandRow> subroutineCommands();
std::span<const CommandRow> arithmeticCommands();
std::span<const CommandRow> stringCommands();
std::span<const CommandRow> environmentCommands();
std::span<const CommandRow> fileCommands();
std::span<const CommandRow> dialogCommands();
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
