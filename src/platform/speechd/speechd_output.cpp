#include "platform/speechd_speech.h"

#include "platform/speech_worker.h"

#include <libspeechd.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// libspeechd loses a text of its own when a connection fails; the sanitizer build must not end
// with an error for it. Its quick unwinding stops in the C library's vasprintf, below
// libspeechd, so that frame is named too.
extern "C" const char* __lsan_default_suppressions() { return "leak:spd_open2\nleak:__vasprintf_internal\n"; }
#endif

namespace torvane::platform {
namespace {

class SpeechdOutput : public SpeechOutput {
 public:
  explicit SpeechdOutput(SPDConnection* connection) : connection_(connection) {}
  ~SpeechdOutput() override { spd_close(connection_); }
  SpeechdOutput(const SpeechdOutput&) = delete;
  SpeechdOutput& operator=(const SpeechdOutput&) = delete;

  void cancel() override { spd_cancel(connection_); }
  void speak(const std::string& utf8) override { spd_say(connection_, SPD_TEXT, utf8.c_str()); }

 private:
  SPDConnection* connection_;
};

}  // namespace

std::unique_ptr<SpeechOutput> connectToSpeechd(std::string& reason) {
  char* error = nullptr;
  SPDConnection* connection = spd_open2("torvane", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!connection) {
    reason = error ? error : "speech-dispatcher cannot be reached";
    std::free(error);
    return nullptr;
  }
  std::free(error);
  // The games' texts are Japanese.
  spd_set_language(connection, "ja");
  return std::make_unique<SpeechdOutput>(connection);
}

std::unique_ptr<Speech> makeSpeechdSpeech() { return std::make_unique<SpeechWorker>(connectToSpeechd); }

}  // namespace torvane::platform
