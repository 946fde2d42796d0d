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
  // And the sounds of sprite action strings: a DirectSound channel and a file (empty: stop it).
  struct ChannelSoundRequest {
    int channel = 0;
    std::string file;
    bool operator==(const ChannelSoundRequest&) const = default;
  };
  std::vector<ChannelSoundRequest> channelSoundRequests;
  // The CD drive setting: empty for the default device, else a drive root such as D:\.
  std::string cdDrive;
};

}  // namespace torvane::sound
