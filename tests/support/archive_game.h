#pragma once
// An in-process engine over a headless platform and a temporary game folder, for the archive
// tests; and the archive tool run as a program.

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "support/game_folder.h"
#include "tools/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::testing {

class ArchiveGame {
 public:
  ArchiveGame();

  // Runs a command with its arguments as a script line would give them (UTF-8 test text).
  void command(const std::string& name, const std::string& utf8Arguments = "");
  // Writes an archive into the game folder.
  void writeArchive(const std::string& name, const std::vector<tools::PackedEntry>& entries,
                    archive::IndexLayout layout = archive::IndexLayout::ArchiveSet, int headerSkip = 0);

  GameFolder game;
  GameFolder temporary;
  platform::HeadlessPlatform platform;
  Engine engine;
};

// A stored entry holding the text.
tools::PackedEntry storedEntry(const std::string& name, const std::string& bytes);
std::vector<uint8_t> toBytes(const std::string& text);
std::string toText(const std::vector<uint8_t>& bytes);
std::string readFileText(const std::filesystem::path& path);

RunResult runTva(const std::vector<std::string>& arguments);

}  // namespace torvane::testing
