// A UTF-8 script looks resources up in archives that hold Shift-JIS names (a converted game's)
// and in archives packed with UTF-8 names alike.

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "base/text_encoding.h"
#include "support/archive_game.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// The encoding a script load would set, put back when the test ends.
struct Utf8Script {
  Utf8Script() { base::setScriptEncoding(base::TextEncoding::Utf8); }
  ~Utf8Script() { base::setScriptEncoding(base::TextEncoding::ShiftJis); }
};

std::string archivedText(ArchiveGame& game, const std::string& name) {
  std::optional<archive::ArchiveEntry> entry = archive::findInArchives(game.engine, name);
  if (!entry) return "(not found)";
  return archive::readArchiveEntry(game.engine, *entry).value_or("(unreadable)");
}

TEST(ArchiveLookup, AUtf8NameFindsItsShiftJisEntryOrItsOwnBytes) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry(base::utf8ToSjis("画像\\背景.txt"), "converted"),
                                storedEntry("café\\menu.txt", "written in utf-8")});
  Utf8Script utf8;
  EXPECT_EQ(archivedText(game, "画像/背景.txt"), "converted");
  EXPECT_EQ(archivedText(game, "Café/MENU.txt"), "written in utf-8");
  EXPECT_EQ(archivedText(game, "한국.txt"), "(not found)");
}

}  // namespace
}  // namespace torvane::testing
