#pragma once
// What a run leaves behind for tests and batch rendering: the variables, the displayed text and
// the screen.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::host {

// %N=VALUE, $N=TEXT (UTF-8, with \\ \n \r escaped) and ?N[i][j]...=VALUE, non-zero and
// non-empty only, sorted by number.
std::string formatVariableDump(const Engine& engine);
// One displayed line a line, UTF-8, escaped as the variable dump escapes strings.
std::string formatTextDump(const Engine& engine);

}  // namespace torvane::host
