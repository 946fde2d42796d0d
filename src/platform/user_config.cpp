#include "platform/user_config.h"

#include "base/ini_file.h"

#include <cstdlib>

namespace torvane::platform {

std::optional<std::filesystem::path> userConfigFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && *configHome == '/') return std::filesystem::path(configHome) / "torvane";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".config" / "torvane";
  return std::nullopt;
}

std::optional<std::string> readRegistryValue(std::string_view keyPathUtf8, std::string_view valueNameUtf8) {
  std::optional<std::filesystem::path> folder = userConfigFolder();
  if (!folder) return std::nullopt;
  return base::readIniValue(*folder / "registry.ini", keyPathUtf8, valueNameUtf8, base::TextEncoding::Utf8);
}

}  // namespace torvane::platform
