#include "sound/voice_shortcuts.h"

#include "engine/engine.h"

namespace torvane::sound {

void playVoiceShortcut(Engine& engine, VoiceShortcut kind, const std::string& rest) {
  std::string file = "voice\\" + rest + (kind == VoiceShortcut::Mp3 ? ".mp3" : ".wav");
  engine.sound.voiceRequests.push_back({kind, std::move(file)});
}

}  // namespace torvane::sound
