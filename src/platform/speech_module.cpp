#include "platform/speechd_speech.h"

#include "platform/modules.h"

#if defined(__SANITIZE_ADDRESS__)
// libspeechd loses a text of its own when a connection fails; the sanitizer build must not end
// with an error for it. Its quick unwinding stops in the C library's vasprintf, below
// libspeechd, so that frame is named too.
extern "C" const char* __lsan_default_suppressions() { return "leak:spd_open2\nleak:__vasprintf_internal\n"; }
#endif

namespace torvane::platform {

std::unique_ptr<SpeechOutput> connectToSpeechd(std::string& reason) {
  const auto* module = static_cast<const SpeechModule*>(moduleSymbol(kSpeechModule, kSpeechModuleSymbol, reason));
  if (!module) {
    reason = "no speech: " + reason;
    return nullptr;
  }
  return module->connect(reason);
}

std::unique_ptr<Speech> makeSpeechdSpeech() { return std::make_unique<SpeechWorker>(connectToSpeechd); }

}  // namespace torvane::platform
