#pragma once
// The user's configuration folder and the registry file kept in it. Games read values from
// "registry" keys below the current user; here the keys are sections of an INI file:
//   [Software\Maker\Game]
//   InstallPath=/home/player/games/game

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::platform {

// $XDG_CONFIG_HOME/torvane, or ~/.config/torvane; nothing when neither can be named.
std::optional<std::filesystem::path> userConfigFolder();

// The text of a value (UTF-8, as the file is written) of a key path such as
// "Software\Maker\Game"; nothing when the file, the key or the value is missing.
std::optional<std::string> readRegistryValue(std::string_view keyPathUtf8, std::string_view valueNameUtf8);

}  // namespace torvane::platform
