#pragma once
// Tables of small scripts run headlessly: each case names the behaviour, gives the *define
// block and the body from *start, and what the run must leave behind.

#include "support/game_folder.h"

#include <ostream>
#include <string>

namespace torvane::testing {

struct ScriptCase {
  const char* name;
  const char* define;
  const char* body;
  // The --dump-vars text, or for an error case the error line "TITLE: MESSAGE".
  const char* expected;
  const char* input = "";  // headless input, if any
  void (*prepare)(GameFolder&) = nullptr;  // puts the case's pictures or files into the folder
};

// gtest prints a failing case by its name.
inline void PrintTo(const ScriptCase& test, std::ostream* out) { *out << test.name; }

// The first line of stderr that is neither a message box nor a dialog report of headless runs.
std::string errorLine(const std::string& standardError);

// Runs the case; checks a clean end and the dump.
void expectDump(const ScriptCase& test);
// Runs the case; checks exit status 1 and the error line.
void expectError(const ScriptCase& test);

// expectDump or expectError by the expected text: a dump is empty or ends in a newline, an
// error line never does.
void expectOutcome(const ScriptCase& test);

// For INSTANTIATE_TEST_SUITE_P: the case's name.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace torvane::testing
