#pragma once
// Self-voicing through speech-dispatcher: the daemon is reached (and started if it is installed
// and not running) at the first text, on the speech worker.

#include "platform/speech.h"
#include "platform/speech_worker.h"

#include <memory>
#include <string>

namespace torvane::platform {

std::unique_ptr<Speech> makeSpeechdSpeech();
// The worker's connector: a connection to the daemon, or null with the reason.
std::unique_ptr<SpeechOutput> connectToSpeechd(std::string& reason);

}  // namespace torvane::platform
