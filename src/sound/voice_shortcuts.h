#pragma once
// Unknown command names that begin with v, dv or mv play a voice file named by the rest.

#include <string>
#include <string_view>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::sound {

enum class VoiceShortcut {
  Wave,      // v NAME: "voice\NAME.wav" through the wave player
  Channel0,  // dv NAME: "voice\NAME.wav" on sound channel 0
  Mp3,       // mv NAME: "voice\NAME.mp3" once through the MP3 player
};

void playVoiceShortcut(Engine& engine, VoiceShortcut kind, const std::string& rest);
// Whether the dispatcher plays the name as a voice shortcut when nothing else has it.
bool isVoiceShortcut(std::string_view name);
// Plays the voice an unknown command name asks for; false when it begins with none of the three.
bool playVoiceShortcut(Engine& engine, const std::string& name);

}  // namespace torvane::sound
