#pragma once
// The user's configuration folder and the registry file kept in it. Games read values from
// "registry" keys below the current user; here the keys are sections of an INI file:
//   [Software\Maker\Game]
//   InstallPath=/home/player/games/game

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::platform {

// $XDG_CONFIG_HOME/torvane, or ~/.config/torvane; nothing when neither can be named.
std::optional<std::filesystem::path> userConfigFolder();

// The user's pictures folder as xdg-user-dir names it: XDG_PICTURES_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else ~/Pictures; nothing
// without a home folder. Read from the file itself, so no program or shell is started.
std::optional<std::filesystem::path> userPicturesFolder();
// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file ("$HOME/..." or an
// absolute path in double quotes), with $HOME replaced by `home`.
std::optional<std::filesystem::path> picturesFolderIn(std::string_view userDirsText, const std::filesystem::path& home);

// A name made of letters, digits, '.', '-' and '_' only, never beginning with '.', at most 64
// bytes and never empty ("game"), for files named after something outside (a game folder).
std::string safeFileNamePart(std::string_view name);

// Writes PNG bytes into the pictures folder (made when missing) as BASE-YYYYMMDD-HHMMSS.png by the
// local clock, or with -2, -3, ... before ".png" when that name is taken.
std::optional<std::filesystem::path> writeNewPicture(const std::vector<uint8_t>& png, std::string_view baseName,
                                                     std::string& failure);

// The text of a value (UTF-8, as the file is written) of a key path such as
// "Software\Maker\Game"; nothing when the file, the key or the value is missing.
std::optional<std::string> readRegistryValue(std::string_view keyPathUtf8, std::string_view valueNameUtf8);

}  // namespace torvane::platform
