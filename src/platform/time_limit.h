#pragma once
// The --time-limit of a run, checked wherever a backend reads or spends time.

#include "base/exit_status.h"

#include <cstdint>
#include <optional>

namespace torvane::platform {

class TimeLimit {
 public:
  explicit TimeLimit(std::optional<uint32_t> limit = std::nullopt) : limit_(limit) {}
  void check(uint64_t elapsedMilliseconds) const {
    if (limit_ && elapsedMilliseconds >= *limit_) throw base::ProgramExit{base::ExitStatus::TimeLimit};
  }

 private:
  std::optional<uint32_t> limit_;
};

}  // namespace torvane::platform
