#pragma once
// The lines a run writes on stderr about something it goes on without: a file it could not
// write, a picture or sound it refused, a setting it ignored. Library code reports through here
// and nowhere else, so every such line has one form and goes out whole, from any thread.

#include <string_view>

namespace torvane::base {

// "torvane: warning: PROBLEM" (UTF-8).
void warn(std::string_view problem);

// "torvane: NAME: REASON", for a file of the game that was found and refused; the name is the
// script's own (Shift-JIS) and shown in UTF-8.
void warnAboutFile(std::string_view scriptName, std::string_view reason);

// "torvane: PROBLEM", for a problem whose text already names its file (a script file that
// cannot be read).
void warnPlain(std::string_view problem);

}  // namespace torvane::base
