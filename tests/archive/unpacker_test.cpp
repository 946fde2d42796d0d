// Archives registered with `arc`: the built-in reader for "torvunarc.dll" and a real unpacker
// plug-in loaded as a shared object.

#include "archive/archive_set.h"
#include "support/archive_game.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;
using archive::openResource;

// Covers the second source openResource turns to: archives registered with `arc` as an archive and
// a library, joined by a bar. The library name decides who reads the archive, either the built-in
// reader or a shared object from the game folder. Registrations are tried in order after the
// archive set, and one that cannot be used is passed over. No archive mode is needed for them.
TEST(BuiltInUnpacker, ExtractsUnderTheLowerCasedLastPartOfTheName) {
  ArchiveGame game;
  game.writeArchive("Data.Arc", {storedEntry("se\\click.wav", "RIFF click"), storedEntry("se\\ok.wav", "RIFF ok")},
                    archive::IndexLayout::Unpacker);
  // The folder in front of the library name does not matter: the test puts no such file there, and
  // the built-in reader still answers.
  game.command("arc", "\"data.arc|plugins\\torvunarc.dll\"");
  std::optional<fs::path> path = openResource(game.engine, "SE/Click.WAV");
  ASSERT_TRUE(path);
  // Lower-cased here, whereas the archive set keeps the letter case of the request.
  EXPECT_EQ(*path, game.temporary.path() / "click.wav");
  EXPECT_EQ(readFileText(*path), "RIFF click");
  EXPECT_EQ(openResource(game.engine, "se\\missing.wav"), std::nullopt);
}

TEST(BuiltInUnpacker, ArchiveSetComesFirstThenRegistrationsInOrder) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a.txt", "archive set")});
  game.writeArchive("one.arc", {storedEntry("a.txt", "one"), storedEntry("b.txt", "one")}, archive::IndexLayout::Unpacker);
  game.writeArchive("two.arc", {storedEntry("b.txt", "two"), storedEntry("c.txt", "two")}, archive::IndexLayout::Unpacker);
  // The length is given because the text holds NULs. These 3 bytes are no complete index, yet
  // unlike a damaged archive of the set, the file does not end the search.
  game.game.writeBytes("broken.arc", std::string("\x00\x05\x00", 3));
  game.command("tva");
  game.command("arc", "\"broken.arc|torvunarc.dll\"");
  game.command("arc", "\"one.arc|torvunarc.dll\"");
  game.command("arc", "\"two.arc|torvunarc.dll\"");
  EXPECT_EQ(readFileText(openResource(game.engine, "a.txt").value()), "archive set");
  EXPECT_EQ(readFileText(openResource(game.engine, "b.txt").value()), "one");
  EXPECT_EQ(readFileText(openResource(game.engine, "c.txt").value()), "two");
}

// Gives each test a new game with the plug-in and its archive in place. The library is stored as
// "Unpack.so" but registered as "unpack.dll", so both the ending and the letter case have to be
// translated.
class UnpackerPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game.game.path() / "plugins");
    fs::copy_file(TEST_UNPACKER_PLUGIN, game.game.path() / "plugins" / "Unpack.so");
    // One entry to a line: the name, a tab, then the content.
    game.game.writeBytes("voices.pak", "v\\hello.ogg\tOggS hello\nv\\bye.ogg\tOggS bye\n");
  }
  ArchiveGame game;
};

TEST_F(UnpackerPlugin, WritesTheFileIntoTheTemporaryFolder) {
  game.command("arc", "\"voices.pak|plugins\\unpack.dll\"");
  std::optional<fs::path> path = openResource(game.engine, "V/Bye.ogg");
  ASSERT_TRUE(path);
  // The plug-in chose the letter case of the file it wrote.
  EXPECT_EQ(*path, game.temporary.path() / "bye.ogg");
  EXPECT_EQ(readFileText(*path), "OggS bye");
  EXPECT_EQ(openResource(game.engine, "v\\other.ogg"), std::nullopt);
}

TEST_F(UnpackerPlugin, MissingLibraryIsPassedOver) {
  game.writeArchive("last.arc", {storedEntry("v\\hello.ogg", "from the built-in reader")}, archive::IndexLayout::Unpacker);
  game.command("arc", "\"voices.pak|nothere.dll\"");
  game.command("arc", "\"last.arc|torvunarc.dll\"");
  // voices.pak holds this name too, but without its library it cannot answer, so the text comes
  // from the next registration.
  EXPECT_EQ(readFileText(openResource(game.engine, "v\\hello.ogg").value()), "from the built-in reader");
}

}  // namespace
}  // namespace torvane::testing
