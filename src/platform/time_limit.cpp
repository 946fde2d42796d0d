/*
 * Ends a run once a clock reaches the limit, either the milliseconds a caller passes in or the
 * real time since construction.
 */
#include "platform/time_limit.h"

#include "base/exit_status.h"

#include <ctime>

namespace torvane::platform {

uint64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

TimeLimit::TimeLimit(std::optional<uint32_t> limit) : limit_(limit), startNanoseconds_(monotonicNanoseconds()) {}

void TimeLimit::check(uint64_t elapsedMilliseconds) const {
  if (limit_ && elapsedMilliseconds >= *limit_) throw base::ProgramExit{base::ExitStatus::TimeLimit};
}

void TimeLimit::checkRealTime() {
  // Calls 1 to 63 return here; the 64th resets the count and reads the clock.
  if (!limit_ || ++callsSinceClockRead_ < kCallsPerClockRead) return;
  callsSinceClockRead_ = 0;
  check((monotonicNanoseconds() - startNanoseconds_) / 1000000);
}

}  // namespace torvane::platform
