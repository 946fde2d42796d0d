#pragma once
// The text log: every character shown is logged, and each page is committed when it ends.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Appends one character (two bytes, or one byte and a NUL) to the page being written.
void logCharacter(Engine& engine, const char* twoBytes);
void logLineFeed(Engine& engine);
// Ends the page being written and keeps it in the log (an empty page is not kept).
void commitLogPage(Engine& engine);
// Forgets every page, as `lookbackflush` does.
void discardLog(Engine& engine);
// The page being written.
const std::string& currentLogPage(const Engine& engine);
int logPageCount(const Engine& engine);

}  // namespace torvane::text
