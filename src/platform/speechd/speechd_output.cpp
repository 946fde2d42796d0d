// The speech module: the one part of the program that links libspeechd.

#include "platform/speechd_speech.h"

#include <libspeechd.h>

#include <cstdlib>

namespace torvane::platform {
namespace {

// Speaks through one speech-dispatcher connection, which connectToDaemon opens, sets to Japanese
// and hands to a SpeechdOutput that closes it when destroyed. The exported table carries
// connectToDaemon to the program.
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

std::unique_ptr<SpeechOutput> connectToDaemon(std::string& reason) {
  char* error = nullptr;
  // The 1 lets the library start the daemon when it is not running.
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

}  // namespace

}  // namespace torvane::platform

extern "C" {
// A const object at namespace scope has internal linkage in C++, even inside extern "C"; without
// this extern declaration the symbol could not be looked up by name.
extern const torvane::platform::SpeechModule torvaneSpeechdV1;
const torvane::platform::SpeechModule torvaneSpeechdV1 = {torvane::platform::connectToDaemon};
}
