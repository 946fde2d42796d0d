// Includes never climb the order base, platform, graphics, text: a folder includes none of the
// folders after it (graphics meets the text engine only through interfaces of its own).

#include "support/std_regex.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kOrder = {"base", "platform", "graphics", "text"};

// Every `#include "folder/…"` of the folder's sources that names a folder after it in the order.
std::vector<std::string> includesOfHigherFolders(size_t level) {
  const std::regex include(R"(^\s*#include\s+"([a-z_]+)/)");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(TORVANE_SOURCE_FOLDER) / kOrder[level])) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      for (size_t higher = level + 1; higher < kOrder.size(); ++higher)
        if (match[1] == kOrder[higher]) found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
    }
  }
  return found;
}

TEST(Layering, NoFolderIncludesOneAboveIt) {
  for (size_t level = 0; level < kOrder.size(); ++level)
    EXPECT_EQ(includesOfHigherFolders(level), std::vector<std::string>{}) << kOrder[level];
}

}  // namespace
}  // namespace torvane::testing
