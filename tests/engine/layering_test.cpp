// Every folder of src/ has its place in one order and includes none of the folders after it. The
// shared context (engine/engine.h, the `*_state.h` headers and the plain types they hold) may be
// included from anywhere, so a state header includes nothing but other state headers, those types
// and base/platform headers; what a lower layer needs from an upper one is a hook the host fills in.

#include "support/std_regex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 17> kOrder = {"base",  "platform", "loop",   "script", "archive", "graphics",
                                                "sound", "movie",    "access", "text",   "save",    "plugin",
                                                "ui",    "check",    "host",   "tools",  "engine"};

// Plain types the state headers hold by value.
const std::set<std::string> kSharedTypes = {"graphics/surface.h", "text/text_layers.h"};

const fs::path kSource = TORVANE_SOURCE_FOLDER;

size_t levelOf(const std::string& folder) {
  return static_cast<size_t>(std::find(kOrder.begin(), kOrder.end(), folder) - kOrder.begin());
}

bool isStateHeader(const std::string& header) {
  return header.ends_with("_state.h") || header == "engine/engine.h";
}

bool isSharedContext(const std::string& header) { return isStateHeader(header) || kSharedTypes.contains(header); }

struct Include {
  std::string file;    // relative to src/
  std::string header;  // as written, "folder/name.h"
  int line = 0;
};

std::vector<Include> includesOf(const fs::path& folder) {
  const std::regex include(R"(^\s*#include\s+"(([a-z_]+)/[a-z_/]+\.h)\")");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (std::regex_search(line, match, include))
        found.push_back({fs::relative(entry.path(), kSource).generic_string(), match[1], number});
    }
  }
  return found;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.find('/')); }

std::string describe(const Include& include) {
  return include.file + ":" + std::to_string(include.line) + ": " + include.header;
}

TEST(Layering, EveryFolderHasAPlace) {
  for (const auto& entry : fs::directory_iterator(kSource)) {
    if (!entry.is_directory()) continue;
    EXPECT_LT(levelOf(entry.path().filename().string()), kOrder.size()) << entry.path().filename();
  }
}

TEST(Layering, NoFolderIncludesOneAboveIt) {
  for (const char* folder : kOrder) {
    std::vector<std::string> climbing;
    for (const Include& include : includesOf(kSource / folder)) {
      const std::string to = folderOf(include.header);
      if (levelOf(to) <= levelOf(folder) || isSharedContext(include.header)) continue;
      climbing.push_back(describe(include));
    }
    EXPECT_EQ(climbing, std::vector<std::string>{}) << folder;
  }
}

TEST(Layering, StateHeadersHoldOnlySharedContext) {
  std::vector<std::string> found;
  for (const Include& include : includesOf(kSource)) {
    if (!isStateHeader(include.file) || include.file == "engine/engine.h") continue;
    const std::string to = folderOf(include.header);
    if (to == "base" || to == "platform" || to == folderOf(include.file) || isSharedContext(include.header)) continue;
    found.push_back(describe(include));
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
}  // namespace torvane::testing
