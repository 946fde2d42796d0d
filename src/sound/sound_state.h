#pragma once

#include "sound/voice_shortcuts.h"

#include <vector>

namespace torvane::sound {

struct SoundState {
  // Until the channels exist, voice requests are recorded in order, so tests can see them.
  std::vector<VoiceRequest> voiceRequests;
};

}  // namespace torvane::sound
