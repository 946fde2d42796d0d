// torvane-tva: archives it packs from real files are read back by the interpreter's lookup and
// by its own extract; usage errors, damaged archives, unsafe names and script scrambling.

#include "archive/archive_set.h"
#include "graphics/spb.h"
#include "base/cp932.h"
#include "script/loader.h"
#include "support/archive_game.h"
#include "tools/bmp_file.h"

#include <gtest/gtest.h>

#include <random>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// Packs a fixed set of files with the command-line tool and reads them back in two ways, through
// the interpreter's archive lookup and through the tool's own extract, comparing bytes each time.
// SourceFiles writes the set to a folder and keeps the expected bytes beside it, pack builds the
// command line, and runTva returns the status and output. The other tests feed the tool bad
// arguments, damaged archives or names outside a folder, and check that it exits with 2 for wrong
// usage and 1 for other failures. The last ones scramble a script and let the game's loader read
// it.
std::string sampleBmp(int width, int height) {
  graphics::Surface image = graphics::Surface::create24(width, height);
  // Row padding stays zero, as BMP writers leave it.
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i) image.rowFromTop(y)[i] = static_cast<uint8_t>((i * 7 + y * 5) / 3);
  return toText(tools::writeBmp24(image));
}

// Source files of a game: text, binary noise, a 24-bit BMP, a JPEG-named file, nested folders.
struct SourceFiles {
  SourceFiles() {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(3);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string script;
    // The variable number runs from 0 to 36 and starts again, which makes a long text with much
    // repetition, the opposite of the noise.
    for (int i = 0; i < 2000; ++i) script += "mov %" + std::to_string(i % 37) + ",1\n";
    // The order matters, because tests take the noise as files[1]. The capitals matter too: they
    // show that names are matched and extracted without regard to case. The empty file covers an
    // entry of length zero.
    files = {{"Script.TXT", script}, {"se/Noise.dat", noise}, {"image/bg/Room.bmp", sampleBmp(33, 17)},
             {"image/photo.jpg", "\xFF\xD8 jpeg bytes"}, {"empty.bin", ""}, {"音声/声.txt", "voice"}};
    for (const auto& [name, bytes] : files) folder.writeBytes(name, bytes);
  }
  GameFolder folder;
  std::vector<std::pair<std::string, std::string>> files;
};

// The options go before the file names. -C makes the names relative to the source folder, and se,
// image and 音声 are folders that the tool has to walk, so the five names given here become six
// entries.
RunResult pack(const SourceFiles& sources, const fs::path& archive, std::vector<std::string> options) {
  std::vector<std::string> arguments{"pack", "-o", archive.string(), "-C", sources.folder.path().string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"Script.TXT", "se", "image", "empty.bin", "音声"});
  return runTva(arguments);
}

TEST(TvaPack, InterpreterReadsEveryFileBackByteForByte) {
  SourceFiles sources;
  ArchiveGame game;
  RunResult packed = pack(sources, game.game.path() / "arc.tva", {"--lzss", "--spb-bmp"});
  ASSERT_EQ(packed.status, 0) << packed.standardError;
  game.command("tva");
  for (const auto& [name, bytes] : sources.files) {
    // The lookup takes names in Shift_JIS, while the table holds UTF-8. The name keeps its
    // capitals and forward slashes, although the archive lists it in lower case with backslashes.
    std::optional<archive::ArchiveEntry> entry = archive::findInArchives(game.engine, base::utf8ToSjis(name));
    ASSERT_TRUE(entry) << name;
    if (name.ends_with(".bmp")) {
      EXPECT_EQ(entry->type, 1) << name;
      std::optional<std::string> stored = archive::readArchiveEntry(game.engine, *entry);
      // The entry holds SPB data and not the BMP, so it is decoded and written out as a BMP again
      // before the comparison. An unreadable entry makes value() throw, which GoogleTest reports
      // as a failure.
      std::optional<graphics::Surface> image = graphics::spbDecode(toBytes(stored.value()));
      ASSERT_TRUE(image);
      EXPECT_TRUE(toText(tools::writeBmp24(*image)) == bytes) << name;
      continue;
    }
    // Even with --lzss a .jpg keeps type 0. All the other files except the BMP get type 2,
    // including the noise and the empty file.
    EXPECT_EQ(entry->type, name.ends_with(".jpg") ? 0 : 2) << name;
    std::optional<fs::path> extracted = archive::openResource(game.engine, base::utf8ToSjis(name));
    ASSERT_TRUE(extracted) << name;
    // Comparing inside EXPECT_TRUE keeps a failure short: it prints the name and not 70000 bytes
    // of noise.
    EXPECT_TRUE(readFileText(*extracted) == bytes) << name;
  }
}

// The archive is packed with a skip of 2 and without compression, and tv3 has to find its entries
// there. The lookup uses a backslash and lower case for a file that was packed as se/Noise.dat.
TEST(TvaPack, StoredArchiveWithHeaderSkipIsReadInTv3Mode) {
  SourceFiles sources;
  ArchiveGame game;
  ASSERT_EQ(pack(sources, game.game.path() / "arc.tva", {"--skip", "2"}).status, 0);
  game.command("tv3");
  std::optional<fs::path> extracted = archive::openResource(game.engine, "se\\noise.dat");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(readFileText(*extracted), sources.files[1].second);
}

TEST(TvaExtract, GivesBackTheFilesAndSpbAsBmp) {
  SourceFiles sources;
  GameFolder work;
  fs::path archive = work.path() / "arc.tva";
  ASSERT_EQ(pack(sources, archive, {"--lzss", "--spb-bmp"}).status, 0);
  RunResult extracted = runTva({"extract", archive.string(), "-o", (work.path() / "out").string()});
  ASSERT_EQ(extracted.status, 0) << extracted.standardError;
  for (const auto& [name, bytes] : sources.files) {
    std::string lower = name;
    // Extracted files have lower-case names. Only A to Z are changed, 'N' (78) to 'n' (110), so
    // the UTF-8 bytes of the Japanese names stay as they are.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // This covers the BMP as well: it is stored as SPB, and extract has to turn it back into the
    // very same bytes.
    EXPECT_TRUE(readFileText(work.path() / "out" / lower) == bytes) << name;
  }
  RunResult listed = runTva({"list", archive.string()});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.standardOutput.find("spb"), std::string::npos);
  EXPECT_NE(listed.standardOutput.find("image\\bg\\room.bmp"), std::string::npos);
  EXPECT_NE(listed.standardOutput.find("音声\\声.txt"), std::string::npos);
}

TEST(TvaExtract, ChosenNamesOnlyAndMissingNamesReported) {
  SourceFiles sources;
  GameFolder work;
  fs::path archive = work.path() / "arc.tva";
  ASSERT_EQ(pack(sources, archive, {}).status, 0);
  fs::path out = work.path() / "out";
  // The first name matches in spite of its capitals. The missing one sets the status to 1 but does
  // not keep the other from being written.
  RunResult result = runTva({"extract", archive.string(), "SE/NOISE.DAT", "nothere.txt", "-o", out.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("nothere.txt: not in the archive"), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "se" / "noise.dat"));
  EXPECT_FALSE(fs::exists(out / "script.txt"));
}

TEST(TvaExtract, RefusesNamesThatLeaveTheOutputFolder) {
  GameFolder work;
  // The archive is built directly, because the pack command refuses names outside its base folder.
  std::vector<uint8_t> archive = tools::buildArchive(
      {storedEntry("..\\escape.txt", "bad"), storedEntry("/abs.txt", "bad"), storedEntry("fine.txt", "good")},
      archive::IndexLayout::ArchiveSet);
  work.writeBytes("evil.tva", toText(archive));
  // The output folder lies two levels down, so "..\escape.txt" would land in deep, still within
  // the test's own folder, where its absence can be checked.
  fs::path out = work.path() / "deep" / "out";
  RunResult result = runTva({"extract", (work.path() / "evil.tva").string(), "-o", out.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("refused"), std::string::npos);
  EXPECT_FALSE(fs::exists(work.path() / "deep" / "escape.txt"));
  // A refused name does not end the extraction: the entry after it is still written, and the
  // status of 1 tells that something was left out.
  EXPECT_EQ(readFileText(out / "fine.txt"), "good");
}

TEST(TvaArchives, DamagedArchivesGetClearMessages) {
  SourceFiles sources;
  GameFolder work;
  fs::path archive = work.path() / "arc.tva";
  ASSERT_EQ(pack(sources, archive, {}).status, 0);
  std::string bytes = readFileText(archive);
  // At 20 bytes the entry count is still readable but the first entry is not complete, hence "0 of
  // 6".
  work.writeBytes("cut-index.tva", bytes.substr(0, 20));
  // Here the index is whole and the data is 10 bytes short, so the damage shows when an entry's
  // range is checked against the file size.
  work.writeBytes("cut-data.tva", bytes.substr(0, bytes.size() - 10));
  RunResult cutIndex = runTva({"list", (work.path() / "cut-index.tva").string()});
  EXPECT_EQ(cutIndex.status, 1);
  EXPECT_NE(cutIndex.standardError.find("damaged or truncated after 0 of 6 entries"), std::string::npos)
      << cutIndex.standardError;
  RunResult cutData = runTva({"extract", (work.path() / "cut-data.tva").string(), "-o", (work.path() / "o").string()});
  EXPECT_EQ(cutData.status, 1);
  EXPECT_NE(cutData.standardError.find("beyond the end of the archive"), std::string::npos) << cutData.standardError;
  RunResult missing = runTva({"list", (work.path() / "none.tva").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.standardError.find("cannot open"), std::string::npos);
}

TEST(TvaUsage, BadUsageExitsWithTwo) {
  GameFolder work;
  work.writeBytes("a.txt", "a");
  // The file exists, so the status of 2 comes from the arguments and not from a failed read.
  std::string file = (work.path() / "a.txt").string();
  // The first element is spelled out as a vector to give the list its type; the plain braces after
  // it are converted to that type. The rows cover a missing or unknown command, missing operands,
  // an option of pack given to list, and values that --skip and --key do not accept.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{}, {"frobnicate"}, {"list"}, {"list", "--lzss", file}, {"pack", file},
        {"pack", "-o", (work.path() / "x.tva").string()}, {"extract", file}, {"list", "--skip", "5", file},
        {"scramble", "--key", "abc", file, file}, {"scramble", file}}) {
    RunResult result = runTva(arguments);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_NE(result.standardError.find("usage:"), std::string::npos);
  }
}

TEST(TvaFiles, AFolderReadAndAFullDiskWrittenAreFailuresWithTheReason) {
  GameFolder work;
  work.writeBytes("a.txt", "a");
  const std::string file = (work.path() / "a.txt").string(), folder = work.path().string();
  // /dev/full is a Linux device on which every write fails with "No space left on device", which
  // gives a full disk without filling one.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"scramble", "--key", "dat", folder, (work.path() / "out").string()}, "cannot read " + folder + ": is a folder"},
      {{"scramble", "--key", "dat", file, "/dev/full"}, "cannot write /dev/full: No space left on device"},
      {{"pack", "-o", "/dev/full", "-C", folder, "a.txt"}, "cannot write /dev/full: No space left on device"},
  };
  for (const auto& test : cases) {
    RunResult result = runTva(test.arguments);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(test.arguments);
    EXPECT_NE(result.standardError.find(test.message), std::string::npos) << result.standardError;
  }
  // The scramble that could not read its input must not leave an output file behind.
  EXPECT_FALSE(fs::exists(work.path() / "out"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));  // written in place, never replaced
}

TEST(TvaPack, RefusesNamesOutsideTheBaseFolder) {
  GameFolder work;
  work.writeBytes("inside/a.txt", "a");
  work.writeBytes("outside.txt", "o");
  // The file does exist, so the refusal is about where it lies and not about a failed read. No
  // archive may be left behind either.
  RunResult result = runTva({"pack", "-o", (work.path() / "x.tva").string(), "-C", (work.path() / "inside").string(),
                             "../outside.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("use -C"), std::string::npos);
  EXPECT_FALSE(fs::exists(work.path() / "x.tva"));
}

TEST(TvaPack, UnpackerArchiveIsReadByTheBuiltInReader) {
  SourceFiles sources;
  ArchiveGame game;
  RunResult packed = runTva({"pack", "--unpacker", "-o", (game.game.path() / "data.arc").string(), "-C",
                             sources.folder.path().string(), "se"});
  ASSERT_EQ(packed.status, 0) << packed.standardError;
  // The second part names an unpacker DLL that the test never creates, so the entry has to be read
  // without it.
  game.command("arc", "\"data.arc|torvunarc.dll\"");
  std::optional<fs::path> extracted = archive::openResource(game.engine, "se/noise.dat");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(readFileText(*extracted), sources.files[1].second);
}

// The key and the file name belong together: the loader is given just the folder and has to tell
// from the name how to undo the scrambling.
struct ScrambleCase {
  const char* key;
  const char* fileName;
};

void PrintTo(const ScrambleCase& test, std::ostream* out) { *out << "key " << test.key << ", " << test.fileName; }

class TvaScramble : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(TvaScramble, LoaderReadsTheScrambledScript) {
  GameFolder work, game;
  std::string script = base::utf8ToSjis("*define\ngame\n*start\n文字\nend\n");
  work.writeBytes("plain.txt", script);
  RunResult result = runTva({"scramble", "--key", GetParam().key, (work.path() / "plain.txt").string(),
                             (game.path() / GetParam().fileName).string()});
  ASSERT_EQ(result.status, 0) << result.standardError;
  // Without this check a tool that copied the script unchanged might go unnoticed.
  EXPECT_NE(game.readBytes(GetParam().fileName), script);
  script::ScriptState state;
  script::loadScriptText(base::GameFiles(game.path()), state);
  // The text is searched for without its final newline, so the buffer may hold more before or
  // after it and may end differently.
  EXPECT_NE(state.buffer.find(script.substr(0, script.size() - 1)), std::string::npos);
}

// GoogleTest allows only letters, digits and underscores in these names, so the key serves and the
// file name, with its dot, would not.
INSTANTIATE_TEST_SUITE_P(Keys, TvaScramble,
                         ::testing::Values(ScrambleCase{"zat", "tscript.zat"}, ScrambleCase{"dat", "tscript.dat"}),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace torvane::testing
