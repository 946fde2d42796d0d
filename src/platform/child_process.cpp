/*
 * Starts a program from an argument list and tracks it by process id until it has been collected.
 * start builds the spawn attributes and hands the new id to a ChildProcess. waitForExit polls for
 * the end and records it in ended_. The destructor reads that same flag to decide whether a
 * background thread must still collect the child.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace torvane::platform {

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].empty()) return std::nullopt;
  std::vector<char*> argv;
  // The pointers borrow the caller's strings, which stay alive through the spawn call below.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child starts with default signal handling and nothing blocked, whatever SDL set up here.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  // These two signals cannot have their handling changed, so they are left out of the set to be
  // reset.
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  bool hasPath = arguments[0].find('/') != std::string::npos;
  int failed = hasPath ? posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ)
                       : posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::nullopt;
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), ended_(other.ended_) {
  // With -1 here the moved-from object's destructor starts no collecting thread, so one object
  // owns the child.
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || ended_) return;
  std::thread([pid = pid_] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool ChildProcess::waitForExit(uint32_t milliseconds) {
  if (ended_) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended.
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      ended_ = true;
      return true;
    }
    // Checked after waitpid, so a wait of 0 milliseconds still looks once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace torvane::platform
