#pragma once
// What the player made of the window, kept per game between runs in
// $XDG_CONFIG_HOME/torvane/NAME-HASH.ini (else ~/.config/torvane/), NAME the game folder's name
// made safe for a file name and HASH a short hash of its full path:
//   [window]
//   x=120
//   y=80
//   width=1280
//   height=960
//   fullscreen=0
//   [sound]
//   mutewheninactive=1
// The size is that of the window below the menu strip. A line that cannot be used is skipped
// with a warning; the rest of the file still counts.

#include "platform/platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::host {

struct WindowMemory {
  std::optional<platform::WindowPlacement> placement;  // all four values, or none
  bool fullScreen = false;
  bool muteWhenInactive = false;
  bool operator==(const WindowMemory&) const = default;
};

// The file of the game in that folder; none when there is no configuration folder.
std::optional<std::filesystem::path> windowMemoryFile(const std::filesystem::path& gameFolder);

// Every problem is "line N: WHY" in `problems`.
WindowMemory parseWindowMemory(std::string_view text, std::vector<std::string>& problems);
std::string formatWindowMemory(const WindowMemory& memory);

// A missing file is the defaults; problems go to stderr as warnings naming the file.
WindowMemory readWindowMemory(const std::filesystem::path& file);
// Through the one whole-file writer; a failure is a warning on stderr. Whatever is not a regular
// file at its place is refused, and the temporary files of earlier runs killed while writing it
// are removed.
void writeWindowMemory(const std::filesystem::path& file, const WindowMemory& memory);

}  // namespace torvane::host
