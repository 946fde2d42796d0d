#pragma once
// Programs started for the script (winexec, shell): with posix_spawn and an argument list,
// never through a shell.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane::platform {

class ChildProcess {
 public:
  // argument 0 names the program: a path when it holds a '/', else it is searched in PATH.
  // Nothing when the program cannot be started.
  static std::optional<ChildProcess> start(const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // A child nobody waits for is collected by a thread of its own, so it leaves no zombie.
  ~ChildProcess();

  // Waits up to `milliseconds` (real time) for the program to end; true once it has ended.
  bool waitForExit(uint32_t milliseconds);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace torvane::platform
