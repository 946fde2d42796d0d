#pragma once
// <regex> for the tests that read source and manual text. GCC 12, optimising under the
// sanitizers, warns that libstdc++'s own std::function inside the regex automaton may be used
// uninitialized; the warning is about the library's code, not ours.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
