#pragma once
// The script as loaded, the cursor into it, the label table and the executor's flags.

#include "script/offset_cache.h"
#include "script/parsed_numbers.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::script {

struct ScriptDisplayLine;

// What the statement loop and the language's commands reach in the layers above the script.
struct ScriptHooks {
  // Shows a display line of the script.
  void (*displayLine)(Engine&, const ScriptDisplayLine&) = nullptr;
  // Shows a text that is not in the script (a wait issued again after the right-click subroutine).
  void (*displayText)(Engine&, const std::string&) = nullptr;
  // Carries out, in place of a reset, a load the player asked for (a step back, a quick load);
  // false when none was asked for.
  bool (*carryOutAskedLoad)(Engine&) = nullptr;
  // Puts the text window, the music, the scene, the waits, the buttons and the log back as a
  // game starts them.
  void (*resetForGame)(Engine&) = nullptr;
  // At *start: the pages played so far are forgotten.
  void (*startGameHistory)(Engine&) = nullptr;
  // After the *define block: the game's menu bar and the plug-in layers.
  void (*enterGame)(Engine&) = nullptr;
  // At an empty page: takes the save point, or notes it when the statement keeps the page empty.
  void (*reachSavePoint)(Engine&, bool statementLeavesPageEmpty) = nullptr;
  // Before a statement while a wait's trap is armed: jumps when it has sprung.
  void (*checkTraps)(Engine&) = nullptr;
  // Plays the voice an unknown command name asks for (v, dv, mv NAME); false when it asks for none.
  bool (*playVoiceShortcut)(Engine&, const std::string& name) = nullptr;
  // Whether the game's archives hold the file.
  bool (*inArchives)(Engine&, const std::string& name) = nullptr;
  // The file taken out of the game's archives into the temporary folder.
  std::optional<std::filesystem::path> (*extractFromArchives)(Engine&, const std::string& name) = nullptr;
  // Before another program starts: the CD and the wave stop.
  void (*stopSoundForProgram)(Engine&) = nullptr;
};

struct Label {
  int offset = 0;    // where execution continues after a jump
  std::string name;  // lower case, without the '*'
};

inline constexpr int kMaxLabels = 10000;
inline constexpr int kScriptFileCount = 100;

struct ScriptState {
  // ScriptBuffer: the whole script; std::string keeps the terminating NUL at buffer[size()].
  std::string buffer;
  int cursor = 0;  // ScriptCursor
  int statementStart = 0;  // where the command being run begins
  std::array<int, kScriptFileCount> fileEnds{};
  bool plainForm = false;
  std::string singleFileName;  // "tscript.dat" or "tscript.zat" when not plainForm
  int screenWidth = 640;
  int screenHeight = 480;
  int globalBorder = 200;

  std::vector<Label> labels;
  std::unordered_map<std::string, int> labelIndex;  // name -> index into labels
  // Built as statements run; cleared with the label table.
  OffsetCache<ResolvedCommand> commands;
  OffsetCache<ResolvedLabel> labelReferences;
  ParsedNumbers numbers;

  // Executor flags.
  bool engineRestart = false;
  bool gameStarted = false;
  bool quitting = false;
  bool resetRequested = false;
  bool saveOn = true;     // save points are taken at new pages
  bool skipMode = false;  // skipping text until the next choice or unread text
  // The skip mode was started as the read-text skip: it ends at unread text whatever
  // `readSkipStop` says. Means nothing while skipMode is off.
  bool skipOverReadOnly = false;
  bool autoMode = false;  // click waits end by themselves after the auto-mode time

  // What statements resolved to by their names and read as their numbers, forgotten with every
  // load (new text, new aliases) and every defsub (a name may now call a subroutine).
  void forgetResolvedStatements() {
    commands.clear();
    numbers.clear();
  }

  int length() const { return static_cast<int>(buffer.size()); }
  // The byte at an offset; NUL at and beyond the end, so scans always stop.
  unsigned char at(int offset) const {
    return offset >= 0 && offset < length() ? static_cast<unsigned char>(buffer[offset]) : 0;
  }
  unsigned char current() const { return at(cursor); }
  // The offset of the next newline at or after `offset`, or of the NUL that ends the text first.
  int lineEnd(int offset) const {
    const char* start = buffer.c_str() + offset;
    const char* newline = std::strchr(start, '\n');
    return static_cast<int>((newline ? newline : start + std::strlen(start)) - buffer.c_str());
  }
};

}  // namespace torvane::script
