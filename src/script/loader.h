#pragma once
// Reading the script into the ScriptBuffer: numbered text files or one scrambled file.

#include "base/game_files.h"
#include "script/script_state.h"

#include <cstdint>
#include <string>

namespace torvane::script {

// Scripts are addressed by 32-bit offsets; larger files are refused.
inline constexpr int64_t kMaxScriptBytes = 1ll << 30;

struct ScriptHeader {
  int screenWidth = 640;
  int screenHeight = 480;
  bool modeLine = false;         // a ;modeNNN line selected the size
  bool setsGlobalBorder = false;
  int64_t globalBorder = 200;
};

// What the loader does with bytes that are not UTF-8 in a UTF-8 script: a run refuses them,
// the checker keeps them to report each where it stands.
enum class InvalidText { Refuse, Keep };

// Fills buffer, fileEnds and plainForm of `script` from the game's files.
void loadScriptText(const base::GameFiles& files, ScriptState& script, InvalidText invalid = InvalidText::Refuse);
// Reads the first-line header of a loaded ScriptBuffer.
ScriptHeader readScriptHeader(const std::string& buffer);
// XOR with a one-byte key: scrambles and unscrambles alike.
void scrambleBytes(std::string& bytes, uint8_t key);

}  // namespace torvane::script
