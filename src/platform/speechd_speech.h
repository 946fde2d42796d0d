#pragma once
// Self-voicing through speech-dispatcher: the daemon is reached (and started if it is installed
// and not running) at the first text, on the speech worker. The connection is made by the
// speech module (torvane-speechd.so), loaded then; without it nothing is spoken and the reason
// is reported once.

#include "platform/speech.h"
#include "platform/speech_worker.h"

#include <memory>
#include <string>

namespace torvane::platform {

// What the speech module gives the program. The symbol's name carries its version.
struct SpeechModule {
  std::unique_ptr<SpeechOutput> (*connect)(std::string& reason);
};
inline constexpr const char* kSpeechModule = "torvane-speechd";
inline constexpr const char* kSpeechModuleSymbol = "torvaneSpeechdV1";

std::unique_ptr<Speech> makeSpeechdSpeech();
// The worker's connector: a connection to the daemon, or null with the reason.
std::unique_ptr<SpeechOutput> connectToSpeechd(std::string& reason);

}  // namespace torvane::platform
