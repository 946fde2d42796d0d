#include "platform/forked_helper.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <new>

namespace torvane::platform {
namespace {

// Shared between the run and its forks: a helper can only tell the run its number through
// memory both still see after the fork.
struct Shared {
  std::atomic<int> armed{0};
  std::atomic<pid_t> helper{0};
  std::atomic<int> ending{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler and the forked child may only touch lock-free atomics");

Shared* shared = nullptr;
pid_t forkingProcess = 0;

void beforeFork() { forkingProcess = getpid(); }

// In the child, between the fork and whatever the library does there: only calls that are safe
// after a fork of a process with threads.
void inForkedChild() {
  if (!shared || !shared->armed.load()) return;
  // The run's stop-signal handlers are not the helper's: a stop signal just ends it.
  for (int stop : {SIGINT, SIGTERM, SIGHUP}) signal(stop, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The run may have ended before the line above took effect.
  if (getppid() != forkingProcess) _exit(1);
  shared->helper.store(getpid());
  // The run looks for the helper after raising `ending`, the helper at `ending` after making
  // itself known: one of the two sees the other.
  if (shared->ending.load()) _exit(1);
}

}  // namespace

void guardForkedHelpers() {
  if (shared) return;
  void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;
  shared = new (page) Shared;
  pthread_atfork(beforeFork, nullptr, inForkedChild);
}

ForkedHelperScope::ForkedHelperScope() {
  if (shared) shared->armed.store(1);
}

ForkedHelperScope::~ForkedHelperScope() {
  if (!shared) return;
  shared->armed.store(0);
  shared->helper.store(0);
}

void endForkedHelper() {
  if (!shared) return;
  shared->ending.store(1);
  if (pid_t helper = shared->helper.load(); helper > 0) kill(helper, SIGKILL);
}

}  // namespace torvane::platform
