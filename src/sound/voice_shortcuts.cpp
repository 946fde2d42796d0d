#include "sound/voice_shortcuts.h"

#include "engine/engine.h"
#include "sound/mixer.h"
#include "sound/players.h"

namespace torvane::sound {

void playVoiceShortcut(Engine& engine, VoiceShortcut kind, const std::string& rest) {
  switch (kind) {
    case VoiceShortcut::Wave:
      playWave(engine, "voice\\" + rest + ".wav", false);
      engine.sound.switches.stopWaveOnClick = true;
      break;
    case VoiceShortcut::Channel0:
      playOnChannel(engine, kVoiceChannel, "voice\\" + rest + ".wav", false);
      break;
    case VoiceShortcut::Mp3:
      playMusicVoice(engine, "voice\\" + rest + ".mp3");
      break;
  }
}

bool playVoiceShortcut(Engine& engine, const std::string& name) {
  if (name.rfind("v", 0) == 0) return playVoiceShortcut(engine, VoiceShortcut::Wave, name.substr(1)), true;
  if (name.rfind("dv", 0) == 0) return playVoiceShortcut(engine, VoiceShortcut::Channel0, name.substr(2)), true;
  if (name.rfind("mv", 0) == 0) return playVoiceShortcut(engine, VoiceShortcut::Mp3, name.substr(2)), true;
  return false;
}

}  // namespace torvane::sound
