#include "platform/speech_worker.h"

#include "base/warnings.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace torvane::platform {

namespace {
// How long closing waits for a worker still busy with the synthesiser before leaving it be.
constexpr std::chrono::milliseconds kStopWait{200};
}  // namespace

struct SpeechWorker::Shared {
  explicit Shared(SpeechConnector connector) : connect(std::move(connector)) {}

  SpeechConnector connect;
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> pending;  // the newest text not yet handed to the synthesiser
  bool silencePending = false;
  bool failed = false;  // the connection could not be made: nothing is spoken
  bool stopping = false;
  bool finished = false;
  std::thread thread;
};

namespace {

// Connects at the first text, then hands the synthesiser each newest text after cutting off the
// one before.
void runWorker(const std::shared_ptr<SpeechWorker::Shared>& shared) {
  // A synthesiser that goes away mid-write must not end the game with SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::unique_ptr<SpeechOutput> output;
  std::unique_lock lock(shared->mutex);
  while (true) {
    shared->changed.wait(lock, [&] { return shared->stopping || shared->pending || shared->silencePending; });
    if (shared->stopping) break;
    if (!output && shared->pending) {
      lock.unlock();
      std::string reason;
      output = shared->connect(reason);
      if (!output) base::warn("cannot speak: " + reason);
      lock.lock();
      if (!output) {
        shared->failed = true;
        shared->pending.reset();
        shared->silencePending = false;
        continue;
      }
      if (shared->stopping) break;
    }
    // Texts that came while the last one was handed over are passed over for the newest.
    std::optional<std::string> text = std::move(shared->pending);
    shared->pending.reset();
    shared->silencePending = false;
    if (!output) continue;
    lock.unlock();
    output->cancel();
    if (text) output->speak(*text);
    lock.lock();
  }
  lock.unlock();
  output.reset();
  lock.lock();
  shared->finished = true;
  shared->changed.notify_all();
}

}  // namespace

SpeechWorker::SpeechWorker(SpeechConnector connect) : shared_(std::make_shared<Shared>(std::move(connect))) {
  shared_->thread = std::thread([shared = shared_] { runWorker(shared); });
}

SpeechWorker::~SpeechWorker() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->pending.reset();
  shared_->changed.notify_all();
  const bool finished = shared_->changed.wait_for(lock, kStopWait, [&] { return shared_->finished; });
  lock.unlock();
  // A worker stuck in the synthesiser keeps its own share of the state and ends with the process.
  if (finished) shared_->thread.join();
  else shared_->thread.detach();
}

void SpeechWorker::say(std::string_view utf8) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failed) return;
  shared_->pending = std::string(utf8);
  shared_->changed.notify_all();
}

void SpeechWorker::silence() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failed) return;
  shared_->pending.reset();
  shared_->silencePending = true;
  shared_->changed.notify_all();
}

}  // namespace torvane::platform
