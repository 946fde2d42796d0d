#pragma once
// Command lines written for the platform games were made for, split into an argument list so
// that a program is started without a shell.

#include <string>
#include <string_view>
#include <vector>

namespace torvane::base {

// Blanks separate arguments; double quotes group them. The program name (the first argument)
// ends at the next quote when it begins with one, else at a blank. In later arguments 2n
// backslashes before a quote give n backslashes and the quote groups, 2n + 1 give n
// backslashes and a literal quote, other backslashes stay; "" inside quotes is a literal
// quote. Shift-JIS pairs are kept whole (their second byte may be a backslash).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

}  // namespace torvane::base
