// Looking up file names the way games written on Windows spell them.

#include "base/game_files.h"

#include "support/game_folder.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

TEST(GameFiles, FindsNamesWithBackslashesInAnyCase) {
  GameFolder game;
  game.writeBytes("Image/Bg/Room.BMP", "x");
  base::GameFiles files(game.path());
  auto found = files.find("image\\bg\\room.bmp");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, game.path() / "Image/Bg/Room.BMP");
  EXPECT_TRUE(files.exists("IMAGE/BG/ROOM.bmp"));
  EXPECT_FALSE(files.exists("image\\bg\\hall.bmp"));
  EXPECT_FALSE(files.exists(""));
}

TEST(GameFiles, AUtf8NameOnDiskMatchesItsShiftJisSpelling) {
  GameFolder game;
  game.writeBytes("画像/背景.bmp", "x");
  base::GameFiles files(game.path());
  // "画像\背景.bmp" in Shift-JIS; the second byte of 表-like characters may be 0x5C, not a separator.
  EXPECT_TRUE(files.exists("\x89\xE6\x91\x9C\\\x94\x77\x8C\x69.bmp"));
  game.writeBytes("\x95\x5C.txt", "x");  // 表 spelled in Shift-JIS bytes on disk
  EXPECT_TRUE(files.exists("\x95\x5C.txt"));
}

TEST(GameFiles, NewFilesReuseExistingFoldersAndAreSpelledInUtf8) {
  GameFolder game;
  game.writeBytes("Save/keep", "");
  base::GameFiles files(game.path());
  EXPECT_EQ(files.pathForWriting("save\\\x82\xA0.dat"), game.path() / "Save" / "あ.dat");
}

TEST(GameFiles, SeesFilesCreatedAfterAListingWasCached) {
  GameFolder game;
  base::GameFiles files(game.path());
  EXPECT_FALSE(files.exists("late.txt"));
  game.writeBytes("LATE.TXT", "x");
  EXPECT_TRUE(files.exists("late.txt"));
}

}  // namespace
}  // namespace torvane::testing

namespace torvane::testing {
namespace {

TEST(GameFiles, RelativeNamesStayInsideTheGameFolder) {
  GameFolder game;
  game.writeBytes("sub/inner.txt", "x");
  game.writeBytes("top.txt", "x");
  base::GameFiles files(game.path() / "sub");
  EXPECT_TRUE(files.exists("inner.txt"));
  EXPECT_TRUE(files.exists("deeper\\..\\inner.txt") == false);  // "deeper" does not exist
  EXPECT_FALSE(files.exists("..\\top.txt"));
  EXPECT_FALSE(files.exists("./../top.txt"));
  EXPECT_TRUE(files.pathForWriting("..\\escape.txt").empty());
  // An absolute name is the script's own choice.
  EXPECT_TRUE(files.exists((game.path() / "top.txt").string()));
}

}  // namespace
}  // namespace torvane::testing
