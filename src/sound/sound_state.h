#pragma once

#include "sound/voice_shortcuts.h"

#include <string>
#include <vector>

namespace torvane::sound {

struct SoundState {
  // Until the channels exist, voice requests are recorded in order, so tests can see them.
  std::vector<VoiceRequest> voiceRequests;
  // Likewise the sounds the waits play: click voices and the lookback voice (Shift-JIS).
  std::vector<std::string> waitSoundRequests;
  // The CD drive setting: empty for the default device, else a drive root such as D:\.
  std::string cdDrive;

  // The switches and volumes of the menu and its volume dialog. Attenuations run 0 (full
  // volume) ... 100 (silent).
  bool soundEffectsOn = true;  // WAVEON / WAVEOFF: while off, waves and channels play nothing
  bool cdAudioOn = true;       // CDON / CDOFF
  int voiceAttenuation = 0;
  int effectAttenuation = 0;
  int musicAttenuation = 0;
  int currentMusicAttenuation = 0;  // differs from musicAttenuation during fades and ducking
  bool musicSliderDisabled = false;  // delbgmvol
  bool mp3VoiceMode = false;         // the music player carries voices
  bool movieGraphOpen = false;
};

}  // namespace torvane::sound
