#pragma once
// The --time-limit of a run, checked wherever a backend reads or spends time.

#include <cstdint>
#include <optional>

namespace torvane::platform {

// CLOCK_MONOTONIC: never set back, unlike the wall clock.
uint64_t monotonicNanoseconds();

class TimeLimit {
 public:
  // The real clock starts now.
  explicit TimeLimit(std::optional<uint32_t> limit = std::nullopt);
  // Ends the run (ProgramExit) when the backend's clock has reached the limit.
  void check(uint64_t elapsedMilliseconds) const;
  // Ends the run when the limit has passed in real milliseconds, whatever the backend's clock
  // says: virtual time passes only in waits, and a script that never waits must end too.
  // Reading the clock costs more than a statement of the script, so only every
  // kCallsPerClockRead-th call reads it: still well under a millisecond apart.
  void checkRealTime();
  std::optional<uint32_t> limit() const { return limit_; }

 private:
  static constexpr int kCallsPerClockRead = 64;
  std::optional<uint32_t> limit_;
  uint64_t startNanoseconds_ = 0;
  int callsSinceClockRead_ = 0;
};

}  // namespace torvane::platform
