#pragma once
// Parts of the program that most runs never use — the movie decoder, speech — are shared
// modules loaded on first use, so the many libraries behind them are not mapped at every start.
// A module is looked for beside the program as it is installed (the lib folder of its prefix),
// then, for a program inside the build tree it was built in, in that tree's module folder, then
// under the configured install prefix.

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::platform {

// The folders a module is looked for in, in that order.
std::vector<std::filesystem::path> moduleFolders();

// The address of `symbol` in module `name` (e.g. "torvane-movie", file "torvane-movie.so"),
// loaded once and kept to the end; null with the reason when the module is missing, cannot be
// loaded or lacks the symbol. Safe to call from any thread.
void* moduleSymbol(const std::string& name, const char* symbol, std::string& reason);

}  // namespace torvane::platform
