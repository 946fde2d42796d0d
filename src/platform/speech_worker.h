#pragma once
// Speech that never holds up the game: the connection to the synthesiser is made and used on a
// worker thread, which only ever has the newest text to speak. A connection that cannot be made
// is reported once on stderr, and from then on nothing is spoken.

#include "platform/speech.h"

#include <functional>
#include <memory>
#include <string>

namespace torvane::platform {

// An open connection to a synthesiser; used on the worker thread only.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  virtual void cancel() = 0;
  virtual void speak(const std::string& utf8) = 0;
};

// Opens the connection, or gives null with the reason.
using SpeechConnector = std::function<std::unique_ptr<SpeechOutput>(std::string& reason)>;

class SpeechWorker : public Speech {
 public:
  explicit SpeechWorker(SpeechConnector connect);
  // Waits for the worker only a short while: a synthesiser that hangs must not hold the exit.
  ~SpeechWorker() override;
  SpeechWorker(const SpeechWorker&) = delete;
  SpeechWorker& operator=(const SpeechWorker&) = delete;

  void say(std::string_view utf8) override;
  void silence() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace torvane::platform
