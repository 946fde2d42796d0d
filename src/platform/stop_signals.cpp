#include "platform/stop_signals.h"

#include "base/exit_status.h"

#include <atomic>
#include <csignal>

namespace torvane::platform {
namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

void noteStopSignal(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns early and the caller looks at the note sooner.
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int pendingStopSignal() { return stopSignal.load(std::memory_order_relaxed); }

void checkStopSignal() {
  if (int signal = pendingStopSignal()) throw base::ProgramExit{base::ExitStatus::Signalled, signal};
}

}  // namespace torvane::platform
