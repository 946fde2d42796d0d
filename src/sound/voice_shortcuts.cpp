/*
 * Maps a command name to a voice file by its prefix. One table lookup serves both the yes-or-no
 * question and the playing overload, which cuts the prefix off and hands the rest to the overload
 * that builds the path and picks the player.
 */
#include "sound/voice_shortcuts.h"

#include "engine/engine.h"
#include "sound/mixer.h"
#include "sound/players.h"

namespace torvane::sound {

namespace {

struct VoicePrefix {
  std::string_view prefix;
  VoiceShortcut shortcut;
};

// In the order they are tried: every unknown name that begins with v is a voice shortcut.
constexpr VoicePrefix kVoicePrefixes[] = {
    {"v", VoiceShortcut::Wave},
    {"dv", VoiceShortcut::Channel0},
    {"mv", VoiceShortcut::Mp3},
};

const VoicePrefix* voicePrefixOf(std::string_view name) {
  // The prefixes start with different letters, so at most one fits a name.
  for (const VoicePrefix& voice : kVoicePrefixes)
    if (name.starts_with(voice.prefix)) return &voice;
  return nullptr;
}

}  // namespace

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

bool isVoiceShortcut(std::string_view name) { return voicePrefixOf(name) != nullptr; }

bool playVoiceShortcut(Engine& engine, const std::string& name) {
  const VoicePrefix* voice = voicePrefixOf(name);
  if (!voice) return false;
  // "dv012" leaves "012", which plays "voice\012.wav" on kVoiceChannel.
  playVoiceShortcut(engine, voice->shortcut, name.substr(voice->prefix.size()));
  return true;
}

}  // namespace torvane::sound
