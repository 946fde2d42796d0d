#pragma once
// Where save points are off when the player reads: after `csel` or `saveoff` the interpreter
// takes no snapshot until `saveon`, so a save made at text read in between holds the page where
// they were switched off.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvane::check {

// A statement of the script as the executor would meet it.
struct FlowStatement {
  enum class Kind { Label, Command, Text };
  int offset = 0;
  Kind kind = Kind::Command;
  std::string_view command;         // lower case, for commands
  bool userCommand = false;         // a defsub command: it calls its label
  std::vector<std::string> labels;  // the literal labels its arguments name
  int lineEnd = 0;                  // the offset of the newline that ends its line
};

// The first statement at an offset or after it, if any.
using StatementAt = std::function<std::optional<FlowStatement>(int offset)>;

struct SavePointGap {
  int switchOffset;  // the csel or saveoff
  std::string_view command;
  int textOffset;  // the first text reached before any saveon
};

// For each `csel` and `saveoff` among `switches`, the first text its paths reach before a
// `saveon`, following what can be known without running the script: jumps to literal labels,
// both ways of an `if`, choices, subroutines (assumed to return) and `cselgoto` to any of
// `cselLabels`. A path ends at `saveon`, at `end`, `reset` and `return`, and at a jump that is
// computed. Only the statements on the paths are looked at.
std::vector<SavePointGap> findTextWithSavePointsOff(const std::vector<int>& switches, const StatementAt& statementAt,
                                                    const std::unordered_map<std::string, int>& labelOffsets,
                                                    const std::vector<std::string>& cselLabels);

}  // namespace torvane::check
