// Finding resources in the archive set: names, folders, the order of archives, header skips,
// damaged indexes, unsafe names, extraction into the temporary folder and the index cache.

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "script/error.h"
#include "support/archive_game.h"
#include "tools/lzss_encoder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;
using archive::findInArchives;
using archive::openResource;

// Each test builds its own game folder with ArchiveGame, writes archives into it, runs script
// commands to set mode, skip and folders, and then asks for names. The lookup itself,
// findInArchives, works without archive mode and gives an entry that readArchiveEntry turns into
// bytes. openResource goes further: it needs the mode command and copies the data into the
// temporary folder. Since the engine keeps its settings and index cache between calls, the order
// of commands, writes and lookups inside a test matters.
std::optional<std::string> foundIn(ArchiveGame& game, const std::string& name) {
  std::optional<archive::ArchiveEntry> entry = findInArchives(game.engine, name);
  if (!entry) return std::nullopt;
  return fs::path(entry->archivePath).filename().string();
}

// The two bracketed texts keep an absent name apart from an entry that was found but whose data
// could not be read.
std::string archivedText(ArchiveGame& game, const std::string& name) {
  std::optional<archive::ArchiveEntry> entry = findInArchives(game.engine, name);
  if (!entry) return "(not found)";
  return archive::readArchiveEntry(game.engine, *entry).value_or("(unreadable)");
}

TEST(ArchiveLookup, NameWithCapitalsAndSlashesFindsTheNormalisedEntry) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("image\\bg01.bmp", "pixels")});
  // The request is lower-cased and its slashes become backslashes before comparison, so
  // "Image/BG01.BMP" meets the stored "image\bg01.bmp".
  EXPECT_EQ(archivedText(game, "Image/BG01.BMP"), "pixels");
  EXPECT_EQ(archivedText(game, "image\\bg01.bmp"), "pixels");
  EXPECT_EQ(archivedText(game, "image\\bg02.bmp"), "(not found)");
}

TEST(ArchiveLookup, ArchiveFilesAreFoundInAnyLetterCase) {
  ArchiveGame game;
  game.writeArchive("ARC.TVA", {storedEntry("a.txt", "one")});
  game.writeArchive("Arc1.Tva", {storedEntry("b.txt", "two")});
  EXPECT_EQ(archivedText(game, "a.txt"), "one");
  EXPECT_EQ(archivedText(game, "b.txt"), "two");
}

TEST(ArchiveLookup, ArchivesAreSearchedInOrderAndAGapEndsTheSequence) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("both.txt", "first")});
  game.writeArchive("arc2.tva", {storedEntry("both.txt", "third"), storedEntry("late.txt", "late")});
  EXPECT_EQ(foundIn(game, "both.txt"), "arc.tva");
  EXPECT_EQ(foundIn(game, "late.txt"), std::nullopt) << "arc1.tva is missing, so arc2.tva is never read";

  // Filling the gap while the same engine runs must open the way to arc2.tva, so the earlier
  // absence of arc1.tva may not be remembered.
  game.writeArchive("arc1.tva", {storedEntry("both.txt", "second")});
  EXPECT_EQ(archivedText(game, "both.txt"), "first");
  EXPECT_EQ(foundIn(game, "late.txt"), "arc2.tva");
}

TEST(ArchiveLookup, TheFirstEntryOfANameWinsInsideOneArchive) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("x.txt", "front"), storedEntry("x.txt", "back")});
  EXPECT_EQ(archivedText(game, "x.txt"), "front");
}

// The commands run in the given order; skip is both the number of bytes written before the archive
// and the value the engine must arrive at.
struct SkipCase {
  const char* name;
  std::vector<const char*> commands;
  int skip;
};

void PrintTo(const SkipCase& test, std::ostream* out) { *out << test.name; }

class HeaderSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(HeaderSkip, IndexStartsAfterTheSkippedBytesAndPositionsLeaveThemOut) {
  ArchiveGame game;
  const SkipCase& test = GetParam();
  game.writeArchive("arc.tva", {storedEntry("a.txt", "alpha"), storedEntry("b.txt", "beta")},
                    archive::IndexLayout::ArchiveSet, test.skip);
  for (const char* command : test.commands) game.command(command);
  EXPECT_EQ(game.engine.archive.headerSkip(), test.skip);
  std::optional<archive::ArchiveEntry> entry = findInArchives(game.engine, "b.txt");
  // The position is 49 for all four skips. The reader has to add the skip itself: with a skip of
  // 3, "beta" begins at byte 52 of the file.
  ASSERT_TRUE(entry);
  // The index of two entries (6 + 6 + 13 + 6 + 13 bytes) comes first, then "alpha".
  EXPECT_EQ(entry->position, 44u + 5u);
  EXPECT_EQ(archive::readArchiveEntry(game.engine, *entry), "beta");
}

// tv2 adds 1 and tv3 adds 2 to the same counter, so using both gives 3 rather than the last value
// set.
INSTANTIATE_TEST_SUITE_P(Modes, HeaderSkip,
                         ::testing::Values(SkipCase{"tva", {"tva"}, 0}, SkipCase{"tv2", {"tv2"}, 1},
                                           SkipCase{"tv3", {"tv3"}, 2}, SkipCase{"tv2_and_tv3_add_up", {"tv2", "tv3"}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveLookup, ArchiveReadWithTheWrongSkipFindsNothing) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a.txt", "alpha")});
  // The archive was written without leading bytes, so its header is now read one byte too late.
  game.command("tv2");
  EXPECT_EQ(foundIn(game, "a.txt"), std::nullopt);
}

TEST(ArchiveFolders, TvadirDropsOneTrailingBackslashAndAddtvadirIsSearchedSecond) {
  ArchiveGame game;
  game.writeArchive("data/arc.tva", {storedEntry("one.txt", "data one")});
  game.writeArchive("extra/arc.tva", {storedEntry("one.txt", "extra one"), storedEntry("two.txt", "extra two")});
  game.writeArchive("arc.tva", {storedEntry("one.txt", "game folder")});
  // The script sees "data\" with its closing quote intact: the backslash is plain text there and
  // does not escape the quote. The same name also lies in the game folder's own arc.tva, which
  // must not win over the folder that was set.
  game.command("tvadir", "\"data\\\"");
  game.command("addtvadir", "\"extra\\\"");
  EXPECT_EQ(game.engine.archive.archiveFolder, "data");
  EXPECT_EQ(archivedText(game, "one.txt"), "data one");
  EXPECT_EQ(archivedText(game, "two.txt"), "extra two");
}

TEST(ArchiveFolders, MissingFirstArchiveMovesOnToTheSecondFolder) {
  ArchiveGame game;
  // A sequence begins with arc.tva, so arc1.tva alone in a folder is not reached. A missing
  // arc.tva ends just that folder's sequence, and the search goes on with the second folder.
  game.writeArchive("extra/arc1.tva", {storedEntry("never.txt", "x")});  // no arc.tva beside it
  game.writeArchive("more/arc.tva", {storedEntry("two.txt", "second folder")});
  game.command("tvadir", "\"nothing\"");
  game.command("addtvadir", "\"more\"");
  EXPECT_EQ(archivedText(game, "two.txt"), "second folder");
  game.command("addtvadir", "\"extra\"");
  EXPECT_EQ(foundIn(game, "never.txt"), std::nullopt);
}

TEST(ArchiveFolders, TrailingByteOfADoubleByteCharacterIsNoSeparator) {
  ArchiveGame game;
  game.command("tvadir", "\"表\"");  // 0x95 0x5C
  // The second byte equals a backslash. Dropping it as a separator would leave the lone lead byte
  // 0x95 and name another folder.
  EXPECT_EQ(game.engine.archive.archiveFolder, base::sjis("表"));
}

TEST(ArchiveLookup, TruncatedIndexEndsTheWholeLookup) {
  ArchiveGame game;
  std::vector<uint8_t> archive =
      tools::buildArchive({storedEntry("early.txt", "e"), storedEntry("late.txt", "l")}, archive::IndexLayout::ArchiveSet);
  // Keeps 34 bytes: the header of 6, the whole first entry (10 for "early.txt" and its NUL, then
  // 13) and 5 letters of "late.txt".
  archive.resize(6 + 10 + 13 + 5);  // inside the name of the second entry
  game.game.writeBytes("arc.tva", toText(archive));
  game.writeArchive("arc1.tva", {storedEntry("late.txt", "from arc1"), storedEntry("other.txt", "o")});
  std::optional<archive::ArchiveEntry> early = findInArchives(game.engine, "early.txt");
  ASSERT_TRUE(early);
  EXPECT_EQ(archive::readArchiveEntry(game.engine, *early), std::nullopt) << "its data lies past the cut";
  // An archive that is present but damaged stops the search, so the intact copy in arc1.tva is not
  // used. The entry read before the damage can still be found.
  EXPECT_EQ(foundIn(game, "late.txt"), std::nullopt);
  EXPECT_EQ(foundIn(game, "other.txt"), std::nullopt);
}

TEST(ArchiveLookup, DamagedHeaderOrEntryEndsTheLookupBeforeLaterArchives) {
  std::vector<uint8_t> valid =
      tools::buildArchive({storedEntry("a.txt", "data")}, archive::IndexLayout::ArchiveSet);
  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> hugeCount = valid;
  // The first two bytes are the entry count. 65535 entries are declared where one follows.
  hugeCount[0] = hugeCount[1] = 0xFF;
  // The 6 header bytes stay valid and still announce one entry, so it is the name that fails: 5000
  // letters up to the end of the file and no NUL.
  std::vector<uint8_t> noNul(valid.begin(), valid.begin() + 6);
  noNul.insert(noNul.end(), 5000, 'a');
  for (const Damage& damage : {Damage{"empty", {}}, Damage{"short header", {0, 1, 0}},
                               Damage{"count beyond the file", hugeCount}, Damage{"name without its NUL", noNul}}) {
    // A new game for each kind of damage, so no index cached from the one before can answer.
    ArchiveGame game;
    game.game.writeBytes("arc.tva", toText(damage.bytes));
    game.writeArchive("arc1.tva", {storedEntry("b.txt", "b")});
    EXPECT_EQ(foundIn(game, "b.txt"), std::nullopt) << damage.what;
  }
}

TEST(ArchiveLookup, OffsetsPastTheEndReadNothingAndHugeSizesReadWhatIsThere) {
  ArchiveGame game;
  tools::PackedEntry past = storedEntry("past.txt", "");
  std::vector<uint8_t> archive = tools::buildArchive({storedEntry("huge.txt", "tail"), past},
                                                     archive::IndexLayout::ArchiveSet);
  // Offset of the second entry far beyond the file; stored size of the first 4 GiB − 1.
  size_t first = 6 + 9;
  for (int i = 5; i < 9; ++i) archive[first + i] = 0xFF;
  size_t second = first + 13 + 9;
  // The offset becomes 0x7F7F7F7F, about 2 GB into a file of 54 bytes. Nothing can be read there,
  // and that is reported as unreadable rather than as empty text.
  for (int i = 1; i < 5; ++i) archive[second + i] = 0x7F;
  game.game.writeBytes("arc.tva", toText(archive));
  EXPECT_EQ(archivedText(game, "huge.txt"), "tail");
  EXPECT_EQ(archivedText(game, "past.txt"), "(unreadable)");
}

// The name is what a script asks for and the entry is the same name in normalised form. The two
// would match, so the test fails unless the name itself is refused.
struct UnsafeName {
  const char* name;
  const char* entry;
};

void PrintTo(const UnsafeName& test, std::ostream* out) { *out << test.name; }

class UnsafeNames : public ::testing::TestWithParam<UnsafeName> {};

TEST_P(UnsafeNames, AreNeverFoundNorExtracted) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry(GetParam().entry, "escaped")});
  // With archive mode on, a refusal cannot be put down to the mode.
  game.command("tva");
  EXPECT_EQ(foundIn(game, GetParam().name), std::nullopt);
  EXPECT_EQ(openResource(game.engine, GetParam().name), std::nullopt);
  EXPECT_TRUE(fs::is_empty(game.temporary.path()));
}

// Covers steps to the parent folder, rooted and drive paths, device names with and without an
// extension, and names whose last part is empty or "..". The cases are numbered because such names
// are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeNames,
                         ::testing::Values(UnsafeName{"..\\up.txt", "..\\up.txt"},
                                           UnsafeName{"a/../../up.txt", "a\\..\\..\\up.txt"},
                                           UnsafeName{"\\etc\\passwd", "\\etc\\passwd"},
                                           UnsafeName{"c:\\x.txt", "c:\\x.txt"}, UnsafeName{"CON", "con"},
                                           UnsafeName{"music\\nul.ogg", "music\\nul.ogg"},
                                           UnsafeName{"lpt1.txt", "lpt1.txt"}, UnsafeName{"folder\\", "folder\\"},
                                           UnsafeName{"..", ".."}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OpenResource, ExtractsStoredAndLzssEntriesByTheLastPartOfTheName) {
  ArchiveGame game;
  std::string text(5000, 'z');
  // Breaks up the run of z at each seventh byte, so the stream holds literals as well as copies.
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  tools::PackedEntry compressed{"voice\\v001.wav", 2, tools::lzssEncode(toBytes(text)),
                                static_cast<uint32_t>(text.size())};
  game.writeArchive("arc.tva", {storedEntry("bgm\\theme.mid", "MThd..."), compressed});
  game.command("tva");
  std::optional<fs::path> stored = openResource(game.engine, "BGM/Theme.mid");
  ASSERT_TRUE(stored);
  // The temporary file keeps the letter case of the request, not that of the entry, which is
  // "theme.mid".
  EXPECT_EQ(*stored, game.temporary.path() / "Theme.mid");
  EXPECT_EQ(readFileText(*stored), "MThd...");
  std::optional<fs::path> decoded = openResource(game.engine, "voice\\v001.wav");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, game.temporary.path() / "v001.wav");
  EXPECT_EQ(readFileText(*decoded), text);
}

TEST(OpenResource, NeedsArchiveModeForTheArchiveSet) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a.txt", "a")});
  EXPECT_EQ(openResource(game.engine, "a.txt"), std::nullopt);
  EXPECT_EQ(archive::tvaGetFile(game.engine, "a.txt"), std::nullopt);
  game.command("tva");
  EXPECT_TRUE(openResource(game.engine, "a.txt"));
}

// The name must be without folders, because it is joined to the temporary folder as it stands.
// Besides the exact Shift-JIS message, no partly written file may be left behind.
void expectCannotOpen(ArchiveGame& game, const std::string& name) {
  try {
    openResource(game.engine, name);
    ADD_FAILURE() << name << " was extracted";
  } catch (const script::ScriptError& error) {
    std::string path = (game.temporary.path() / name).string();
    EXPECT_EQ(error.message, base::sjis(path + "が開けませんでした。"));
    EXPECT_EQ(error.title, base::sjis("エラー"));
  }
  EXPECT_FALSE(fs::exists(game.temporary.path() / name));
}

TEST(OpenResource, SpbEntriesUnknownTypesAndShortDataAreErrors) {
  ArchiveGame game;
  tools::PackedEntry spb{"bg.bmp", 1, {0, 1, 0, 1}, 58};
  tools::PackedEntry unknown{"odd.bin", 7, {1, 2, 3}, 3};
  tools::PackedEntry shortData = storedEntry("short.txt", "abc");
  // The entry claims 100 bytes where 3 are stored.
  shortData.size = 100;  // more than the archive holds
  game.writeArchive("arc.tva", {spb, unknown, shortData});
  game.command("tva");
  expectCannotOpen(game, "bg.bmp");
  expectCannotOpen(game, "odd.bin");
  expectCannotOpen(game, "short.txt");
}

TEST(OpenResource, TwoResourcesWithOneFileNameShareTheirTemporaryCopy) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a\\same.txt", "from a"), storedEntry("b\\same.txt", "from b")});
  game.command("tva");
  fs::path first = openResource(game.engine, "a\\same.txt").value();
  fs::path second = openResource(game.engine, "b\\same.txt").value();
  // Only the last part of a name reaches the temporary folder, so the second call overwrites the
  // first copy. A path from an earlier call is good only until another resource with that file
  // name is opened.
  EXPECT_EQ(first, second);
  EXPECT_EQ(readFileText(first), "from b");
}

TEST(TvaGetFile, ReportsArchivePositionAndUncompressedSize) {
  ArchiveGame game;
  tools::PackedEntry compressed{"b.txt", 2, tools::lzssEncode(toBytes("bbbbbbbbbbbb")), 12};
  game.writeArchive("arc.tva", {storedEntry("a.txt", "aaaa"), compressed}, archive::IndexLayout::ArchiveSet, 1);
  game.command("tv2");
  std::optional<archive::ArchivedFile> file = archive::tvaGetFile(game.engine, "B.TXT");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->archivePath, (game.game.path() / "arc.tva").string());
  // 6 for the header, 19 for each of the two entries and 4 for "aaaa" make 48; in the file the
  // data begins at 49.
  EXPECT_EQ(file->position, 6u + 6 + 13 + 6 + 13 + 4) << "the skipped byte is not counted";
  // The size after decoding, not the length of the LZSS data.
  EXPECT_EQ(file->size, 12u);
}

TEST(IndexCache, ChangedArchiveIsReadAgain) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a.txt", "old")});
  EXPECT_EQ(archivedText(game, "a.txt"), "old");
  // A different size.
  game.writeArchive("arc.tva", {storedEntry("a.txt", "newer"), storedEntry("b.txt", "b")});
  EXPECT_EQ(archivedText(game, "a.txt"), "newer");
  EXPECT_EQ(archivedText(game, "b.txt"), "b");
  // The same size, another modification time.
  fs::path path = game.game.path() / "arc.tva";
  auto modified = fs::last_write_time(path);
  // Names and texts have the same lengths as before, 50 bytes in all, so only the time can show
  // the change. It is set two seconds ahead because two quick writes may get the same timestamp on
  // a coarse clock.
  game.writeArchive("arc.tva", {storedEntry("c.txt", "ccccc"), storedEntry("d.txt", "d")});
  fs::last_write_time(path, modified + std::chrono::seconds(2));
  EXPECT_EQ(archivedText(game, "c.txt"), "ccccc");
  EXPECT_EQ(foundIn(game, "a.txt"), std::nullopt);
}

TEST(IndexCache, LargeIndexIsReadWhole) {
  ArchiveGame game;
  std::vector<tools::PackedEntry> entries;
  // The index comes to 688,896 bytes. Asking for the first and the last entry shows that reading
  // did not stop partway.
  for (int i = 0; i < 20000; ++i) entries.push_back(storedEntry("folder\\entry" + std::to_string(i) + ".txt", std::to_string(i)));
  game.writeArchive("arc.tva", entries);
  EXPECT_EQ(archivedText(game, "folder\\entry0.txt"), "0");
  EXPECT_EQ(archivedText(game, "folder\\entry19999.txt"), "19999");
}

TEST(ArcCommand, ListIsLowerCasedAndHoldsFiftyRegistrations) {
  ArchiveGame game;
  game.command("arc", "\"Data\\Pack.ARC|TorvUnArc.dll\"");
  EXPECT_EQ(game.engine.archive.unpackerList.at(0), "data\\pack.arc|torvunarc.dll");
  // Counts from 1 because the registration above is the first of the 50. Equal registrations are
  // not merged; each takes a place.
  for (int i = 1; i < archive::kMaxUnpackers; ++i) game.command("arc", "\"x.arc|torvunarc.dll\"");
  try {
    game.command("arc", "\"one.arc|torvunarc.dll\"");
    ADD_FAILURE() << "a 51st registration was taken";
  } catch (const script::ScriptError& error) {
    EXPECT_EQ(error.message, base::sjis("SPI設定が多すぎます。"));
    EXPECT_EQ(error.title, base::sjis("エラー"));
  }
  // The refused registration must leave the list as it was.
  EXPECT_EQ(game.engine.archive.unpackerList.size(), 50u);
}

}  // namespace
}  // namespace torvane::testing
