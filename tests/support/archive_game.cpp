/*
 * Feeds single commands to an engine in the test process and builds the archives those commands
 * read. A test writes archives into the game folder, then calls command(), which replaces the
 * script buffer with one line and dispatches the named command on it. Engine state lasts from one
 * command to the next, while the script text does not. The byte and text helpers convert between
 * the archive writer's vectors and the strings used by the folder functions.
 */
#include "support/archive_game.h"

#include "base/cp932.h"
#include "script/dispatcher.h"

#include <fstream>
#include <iterator>

namespace torvane::testing {

// The engine receives the platform and the folder's path, so both members are declared ahead of it
// and outlive it on destruction.
ArchiveGame::ArchiveGame() : platform({}, platform::TimeLimit{}), engine(platform, game.path()) {
  engine.host.tempFolder = temporary.path();
}

void ArchiveGame::command(const std::string& name, const std::string& utf8Arguments) {
  engine.script.buffer = base::utf8ToSjis(utf8Arguments) + "\n";
  // A new script text, as a load gives: what was read from the old one no longer holds.
  engine.script.forgetResolvedStatements();
  // The arguments are read from the start of the new buffer, wherever the last command left off.
  engine.script.cursor = 0;
  script::dispatchCommand(engine, name, script::Phase::Define);
}

void ArchiveGame::writeArchive(const std::string& name, const std::vector<tools::PackedEntry>& entries,
                               archive::IndexLayout layout, int headerSkip) {
  game.writeBytes(name, toText(tools::buildArchive(entries, layout, headerSkip)));
}

tools::PackedEntry storedEntry(const std::string& name, const std::string& bytes) {
  // The last field repeats the byte count, since a stored entry's data is its content unchanged.
  return {name, 0, toBytes(bytes), static_cast<uint32_t>(bytes.size())};
}

std::vector<uint8_t> toBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string toText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RunResult runTva(const std::vector<std::string>& arguments) { return runProgram(TORVANE_TVA_BINARY, arguments); }

}  // namespace torvane::testing
