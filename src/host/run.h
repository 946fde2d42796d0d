#pragma once

#include <exception>
#include <string>
#include <vector>

namespace torvane::host {

// The whole program for the given command-line arguments (without the program name); gives
// the exit status.
int run(const std::vector<std::string>& arguments);

// An exception that ended the run, shown on stderr; gives the exit status. What the system did
// not give the run (base::StartFailure, memory) is "could not start"; anything else is a fault
// of the program: "torvane: internal error: WHAT".
int reportFailure(std::exception_ptr failure);

}  // namespace torvane::host
