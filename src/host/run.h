#pragma once

#include <string>
#include <vector>

namespace torvane::host {

// The whole program for the given command-line arguments (without the program name); gives
// the exit status.
int run(const std::vector<std::string>& arguments);

}  // namespace torvane::host
