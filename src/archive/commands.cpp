// tva, tv2, tv3, tvadir, addtvadir, arc: the archive set and the unpacker archives.

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/lexer.h"

namespace torvane::archive {
namespace {

// Lower-cases ASCII letters outside double-byte characters, so file names keep their meaning.
std::string lowerPath(const std::string& text) {
  std::string lowered = text;
  for (size_t i = 0; i < lowered.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(lowered[i]);
    if (base::isSjisLeadByte(byte)) {
      ++i;
    } else if (byte >= 'A' && byte <= 'Z') {
      lowered[i] = static_cast<char>(byte + 32);
    }
  }
  return lowered;
}

void tvaCommand(Engine& engine) { engine.archive.archiveMode = 1; }

void tv2Command(Engine& engine) {
  engine.archive.archiveMode = 1;
  engine.archive.oneByteSkip = true;
}

void tv3Command(Engine& engine) {
  engine.archive.archiveMode = 1;
  engine.archive.twoByteSkip = true;
}

void tvadirCommand(Engine& engine) {
  std::string folder = script::readStrTerm(engine);
  if (endsWithSeparator(folder)) folder.pop_back();
  engine.archive.archiveFolder = folder;
}

void addtvadirCommand(Engine& engine) { engine.archive.secondFolder = script::readStrTerm(engine); }

void arcCommand(Engine& engine) {
  std::string registration = script::readStrTerm(engine);
  if (static_cast<int>(engine.archive.unpackerList.size()) >= kMaxUnpackers)
    script::scriptError(base::sjis("SPI設定が多すぎます。"), base::sjis("エラー"));
  engine.archive.unpackerList.push_back(lowerPath(registration));
}

using script::kDefinitionOnly;

constexpr script::CommandRow kRows[] = {
    {"tva", tvaCommand, kDefinitionOnly},        // resources are also looked up in arc.tva, arc1.tva … arc9.tva
    {"tv2", tv2Command, kDefinitionOnly},        // like tva, for archives with one leading byte
    {"tv3", tv3Command, kDefinitionOnly},        // like tva, for archives with two leading bytes
    {"tvadir", tvadirCommand, kDefinitionOnly},  // the folder that holds the archives
    {"addtvadir", addtvadirCommand},             // a second folder of archives, searched after the first
    {"arc", arcCommand, kDefinitionOnly},        // "archive|unpacker.dll": resources also come from this archive
};

}  // namespace
}  // namespace torvane::archive

namespace torvane::script {
std::span<const CommandRow> archiveCommands() { return archive::kRows; }
}  // namespace torvane::script
