#include "sound/voice_shortcuts.h"

#include "engine/engine.h"
#include "sound/mixer.h"
#include "sound/players.h"

namespace torvane::sound {

void playVoiceShortcut(Engine& engine, VoiceShortcut kind, const std::string& rest) {
  switch (kind) {
    case VoiceShortcut::Wave:
      playWave(engine, "voice\\" + rest + ".wav", false);
      // Only the wave shortcut asks for a stop on click; the other two leave the switch as it is.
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

}  // namespace torvane::sound
