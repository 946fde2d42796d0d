#pragma once
// The one error routine. A script or resource error throws ScriptError, which unwinds to the
// host; the host composes the report (message, position, excerpt), shows it and ends the run.

#include <string>

namespace torvane::script {

struct ScriptError {
  std::string message;  // Shift-JIS, as every text inside the engine
  std::string title;    // Shift-JIS
};

// Texts are Shift-JIS; engine texts written as UTF-8 literals go through base::sjis().
[[noreturn]] void scriptError(std::string message, std::string title);

}  // namespace torvane::script
