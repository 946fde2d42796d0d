#pragma once

#include "sound/voice_shortcuts.h"

#include <string>
#include <vector>

namespace torvane::sound {

// A sound started (or, with an empty file, stopped) on one DirectSound channel, as `dwave` does.
struct ChannelSoundRequest {
  int channel = 0;
  std::string file;  // Shift-JIS
};

struct SoundState {
  // Until the channels exist, voice requests are recorded in order, so tests can see them.
  std::vector<VoiceRequest> voiceRequests;
  // Likewise the sounds the waits play: click voices and the lookback voice (Shift-JIS).
  std::vector<std::string> waitSoundRequests;
  // Likewise the sounds of extended buttons' action strings.
  std::vector<ChannelSoundRequest> channelRequests;
  // The CD drive setting: empty for the default device, else a drive root such as D:\.
  std::string cdDrive;
};

}  // namespace torvane::sound
