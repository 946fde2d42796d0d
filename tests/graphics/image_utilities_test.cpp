// The BMP writer byte for byte, and the screenshot and picture utilities by the files they
// leave in the game folder, read back with the engine's own BMP reader.

#include "graphics/bmp_writer.h"
#include "graphics/halftone.h"
#include "graphics/surface.h"
#include "support/picture_files.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;
using graphics::Surface;

// Checks picture output at two levels. The first tests call the BMP writer and the averaging
// stretch directly on surfaces built in memory; the later ones put source pictures and a short
// script into a game folder, run the engine and inspect the exit status, error output and files
// left behind. Pictures come back through readPicture, and rgbAt turns a pixel into 0xRRGGBB to
// compare with the literals. little32 reads header fields from the raw bytes, so the screenshot's
// size and dimensions are also checked without going through the BMP reader.
uint32_t little32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                               static_cast<uint8_t>(bytes[at + 2]) << 16) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

TEST(BmpWriter, WritesTheFixedHeaderAndTheRowsAsStored) {
  Surface surface;
  graphics::create_blank(surface, 3, 2, 24);
  // Three 24-bit pixels take 9 bytes, padded to 12, so the two rows hold 24 bytes numbered 1 to
  // 24. The padding bytes are nonzero too, which lets the final comparison show that they are
  // written as stored.
  for (size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = static_cast<uint8_t>(i + 1);
  // Resolution fields of the information header are written as the Surface holds them.
  surface.info_header[24] = 0x13;
  surface.info_header[25] = 0x0B;
  surface.info_header[28] = 0x12;
  GameFolder folder;
  fs::path path = folder.path() / "out.bmp";
  folder.writeBytes("out.bmp", "an older, longer file that must be replaced entirely");
  ASSERT_EQ(graphics::write_bmp(surface, path), "");

  // The explicit lengths are needed because the pieces contain zero bytes, at which a plain C
  // string conversion would stop. The size field is 0x4E = 78 = 54 + 24, and the pixel offset is
  // 0x36 = 54.
  const std::string expectedHeader = std::string("BM") + std::string("\x4E\x00\x00\x00", 4) +  // 54 + 2 rows of 12
                                     std::string(4, '\0') + std::string("\x36\x00\x00\x00", 4) +
                                     std::string("\x28\x00\x00\x00", 4) + std::string("\x03\x00\x00\x00", 4) +
                                     std::string("\x02\x00\x00\x00", 4) + std::string("\x01\x00\x18\x00", 4) +
                                     std::string(8, '\0') + std::string("\x13\x0B\x00\x00", 4) +
                                     std::string("\x12\x00\x00\x00", 4) + std::string(8, '\0');
  std::string file = folder.readBytes("out.bmp");
  ASSERT_EQ(file.size(), 78u);
  EXPECT_EQ(file.substr(0, 54), expectedHeader);
  EXPECT_EQ(file.substr(54), std::string(surface.pixels.begin(), surface.pixels.end())) << "bottom row first, padded";
  size_t entries = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
}

// write_bmp reports failure by a non-empty string. An 8-bit surface and one with no image at all
// must both give one, and the refused paletted image must not leave a file.
TEST(BmpWriter, RefusesWhatIsNotATrueColourImage) {
  Surface paletted;
  graphics::create_blank(paletted, 4, 4, 8);
  GameFolder folder;
  EXPECT_NE(graphics::write_bmp(paletted, folder.path() / "p.bmp"), "");
  EXPECT_NE(graphics::write_bmp(Surface{}, folder.path() / "e.bmp"), "");
  EXPECT_FALSE(fs::exists(folder.path() / "p.bmp"));
}

TEST(HalftoneStretch, AveragesWhenShrinkingAndRepeatsWhenEnlarging) {
  Surface paletted;
  BmpOptions options;
  options.width = 4;
  options.height = 2;
  options.bitsPerPixel = 8;
  // Multiplying by 0x010101 gives palette entry i the same value in all three channels, so
  // checking a single byte of a result pixel is enough. The largest index used is 10 × 3 + 100 × 1
  // = 130, within the 256 entries.
  options.paletteColour = [](int i) { return static_cast<uint32_t>(i * 0x010101); };
  options.pixel = [](int x, int y) { return static_cast<uint32_t>(10 * x + 100 * y); };
  std::string bytes = bmpFile(options);
  ASSERT_EQ(graphics::load_bmp_memory(paletted, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), "");
  Surface small;
  graphics::create_blank(small, 2, 1, 24);
  graphics::halftoneStretch(paletted, 0, 0, 4, 2, small);
  EXPECT_EQ(small.rowFromTop(0)[0], (0 + 10 + 100 + 110) / 4);
  // Byte 3 is the first channel of the second pixel. That pixel covers source columns 2 and 3 in
  // both rows: (20 + 30 + 120 + 130) / 4 = 75.
  EXPECT_EQ(small.rowFromTop(0)[3], (20 + 30 + 120 + 130) / 4);

  Surface large;
  graphics::create_blank(large, 4, 4, 24);
  // The source rectangle is the single pixel at (1, 0), stretched over the whole 4 × 4 target.
  // Byte 9 of the last row starts its last pixel, so the far corner must hold the same 75.
  graphics::halftoneStretch(small, 1, 0, 1, 1, large);
  EXPECT_EQ(large.rowFromTop(3)[9], (20 + 30 + 120 + 130) / 4);
}

// The picture a utility wrote; fails the test when it is missing or unreadable.
Surface readPicture(const GameFolder& game, const std::string& name) {
  Surface surface;
  std::string error = graphics::load_bmp_file(surface, game.path() / name);
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a Surface. After a failure the caller still goes on with whatever
  // surface it gets.
  EXPECT_EQ(error, "") << name;
  EXPECT_TRUE(surface.hasImage()) << name << " was not written";
  return surface;
}

uint32_t rgbAt(const Surface& surface, int x, int y) {
  uint8_t bgr[3];
  graphics::pixelColour(surface, x, y, bgr);
  // pixelColour delivers blue first, so the bytes are swapped here into 0xRRGGBB, the order in
  // which the expected colours are written.
  return static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
}

// Writes the body as 0.txt behind a ;mode320 line and runs it headless. Source pictures must
// already be in the folder. A second call on the same game replaces the script but not the files
// an earlier run left there.
RunResult runUtility(GameFolder& game, const std::string& body) {
  game.writeScript("0.txt", ";mode320\n" + gameScript(body));
  return runHeadless(game);
}

TEST(Screenshots, AreScaledDownWithAveragingAndWrittenAsBmp) {
  GameFolder game;
  // A one-pixel checkerboard: every 2 × 2 block has two white and two black pixels, so averaging
  // gives 510 / 4, cut to 127 = 0x7F. Picking single pixels instead would give pure black or
  // white.
  writeBmp(game, "bg.bmp", 320, 240, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x000000u; });
  RunResult result = runUtility(game, "bg \"bg.bmp\",1\ngetscreenshot 160,120\nsavescreenshot \"SHOT.bmp\"\n"
                                      "savescreenshot \"again.bmp\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::string file = game.readBytes("SHOT.bmp");
  // A row of 160 pixels takes 480 bytes, already a multiple of 4, so there is no padding to count.
  ASSERT_EQ(file.size(), 54u + 480u * 120u);
  EXPECT_EQ(little32(file, 2), 54u + 480u * 120u);
  EXPECT_EQ(little32(file, 18), 160u);
  EXPECT_EQ(little32(file, 22), 120u);
  Surface shot = readPicture(game, "SHOT.bmp");
  EXPECT_EQ(rgbAt(shot, 0, 0), 0x7F7F7Fu) << "each pixel averages a 2 × 2 block of the screen";
  EXPECT_EQ(rgbAt(shot, 159, 119), 0x7F7F7Fu);
  EXPECT_FALSE(fs::exists(game.path() / "again.bmp")) << "savescreenshot releases the screenshot";
}

// The second save, b.bmp, proves that savescreenshot2 leaves the screenshot in place. The save
// after deletescreenshot writes no file, yet the run still ends with status 0.
TEST(Screenshots, SecondFormKeepsTheScreenshotAndDeleteDropsIt) {
  GameFolder game;
  RunResult result = runUtility(game, "bg white,1\ngetscreenshot 32,24\nsavescreenshot2 \"a.bmp\"\n"
                                      "savescreenshot2 \"b.bmp\"\ndeletescreenshot\nsavescreenshot2 \"c.bmp\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  EXPECT_EQ(rgbAt(readPicture(game, "a.bmp"), 5, 5), 0xFFFFFFu);
  EXPECT_EQ(readPicture(game, "b.bmp").width, 32);
  EXPECT_FALSE(fs::exists(game.path() / "c.bmp"));
}

TEST(Screenshots, AWriteThatFailsIsReportedAndTheScriptGoesOn) {
  GameFolder game;
  std::filesystem::create_directories(game.path() / "taken.bmp");  // a folder holds the name
  std::filesystem::create_directories(game.path() / "locked");
  // Mode 0555 leaves the folder readable and searchable but takes away the right to create files
  // in it.
  chmod((game.path() / "locked").c_str(), 0555);
  const struct {
    const char* name;
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {"taken.bmp", game.path() / "taken.bmp", "is a folder"},
      {"locked\\shot.bmp", game.path() / "locked" / "shot.bmp", "Permission denied"},
  };
  for (const auto& test : cases) {
    // Permissions do not bind root: the read-only folder is only a case for other users.
    if (geteuid() == 0 && std::string(test.reason) == "Permission denied") continue;
    // The mov after the save is the proof that the script went on: %0 can only end as 1 if the
    // failed save did not stop the run.
    RunResult result =
        runUtility(game, std::string("getscreenshot 32,24\nsavescreenshot \"") + test.name + "\"\nmov %0,1");
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.variables, "%0=1\n");
    // The script names the file with a backslash, but the warning must show the full path in the
    // host's own form, which is why each case carries both spellings.
    EXPECT_NE(result.standardError.find("torvane: warning: cannot write " + test.file.string() + ": " + test.reason),
              std::string::npos)
        << result.standardError;
  }
}

// Red holds the column and green the row, so a colour tells where in the source a pixel came from.
// This works while both coordinates stay below 256, as they do in the 100 × 60 picture.
uint32_t gradientPixel(int x, int y) { return static_cast<uint32_t>(x << 16 | y << 8 | 7); }

TEST(BmpCut, WritesThePiecesNamedByColumnAndRow) {
  GameFolder game;
  writeBmp(game, "a.bmp", 100, 60, gradientPixel);
  RunResult result = runUtility(game, "bmpcut \"a.bmp\",2,2");
  ASSERT_EQ(result.status, 0) << result.standardError;
  for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    // The source name keeps its extension inside the new one: column 1, row 0 gives _a.bmp10.bmp.
    std::string name = "_a.bmp" + std::to_string(i) + std::to_string(j) + ".bmp";
    Surface piece = readPicture(game, name);
    EXPECT_EQ(piece.width, 50) << name;
    EXPECT_EQ(piece.height, 30) << name;
    // For the piece at (1, 1) this pixel must come from (53, 34) of the source, colour 0x352207.
    // Swapped column and row numbers would show up as a wrong colour.
    EXPECT_EQ(rgbAt(piece, 3, 4), gradientPixel(50 * i + 3, 30 * j + 4)) << name;
  }
}

TEST(BmpCut, MissingPictureIsTheLoaderError) {
  GameFolder game;
  RunResult result = runUtility(game, "bmpcut \"none.bmp\",2,2");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(errorLine(result.standardError), "ロードエラー: ファイルnone.bmpを開けません。");
}

// Both commands run in one script: the first finds no out.bmp and starts it, the second widens it
// to 10 + 6 = 16 columns. Columns 9 and 10 are probed because they lie on either side of the seam.
TEST(ChainBmp, StartsOutBmpThenAddsToItsRight) {
  GameFolder game;
  writeSolidBmp(game, "a.bmp", 10, 5, 0x102030);
  writeSolidBmp(game, "b.bmp", 6, 5, 0x405060);
  RunResult result = runUtility(game, "chainbmp \"a.bmp\"\nchainbmp \"b.bmp\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface out = readPicture(game, "out.bmp");
  EXPECT_EQ(out.width, 16);
  EXPECT_EQ(out.height, 5);
  EXPECT_EQ(rgbAt(out, 9, 4), 0x102030u);
  EXPECT_EQ(rgbAt(out, 10, 0), 0x405060u);
}

// An existing out.bmp that cannot be read must end the run with status 1, and its bytes must stay
// as they were instead of being replaced by a new chain.
TEST(ChainBmp, DamagedOutBmpIsReportedAndKept) {
  GameFolder game;
  writeSolidBmp(game, "a.bmp", 10, 5, 0x102030);
  game.writeBytes("out.bmp", "BM damaged");
  RunResult result = runUtility(game, "chainbmp \"a.bmp\"");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(game.readBytes("out.bmp"), "BM damaged");
}

// A black render and a white render of the same picture, 6 × 4: a transparent border (black
// over black, white over white) in columns 0 and 5 and row 0, an opaque pixel at (1, 1) and a
// half-transparent grey at (2, 2).
uint32_t overBlack(int x, int y) {
  if (x == 1 && y == 1) return 0x0A141E;
  return 0x000000;
}
uint32_t overWhite(int x, int y) {
  if (x == 1 && y == 1) return 0x0A141E;
  if (x == 0 || x == 5 || y == 0) return 0xFFFFFF;
  if (x == 2 && y == 2) return 0x5A5A5A;
  // The remaining pixels are black in both renders. Equal values mean opaque, so they survive
  // trimming although they are black.
  return 0x000000;
}

TEST(AlphaFromRenders, PairedFilesGiveATrimmedMaskImage) {
  GameFolder game;
  writeBmp(game, "pic_b.bmp", 6, 4, overBlack);
  writeBmp(game, "pic_w.bmp", 6, 4, overWhite);
  RunResult result = runUtility(game, "bw2a2 \"pic\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface out = readPicture(game, "out/pic.bmp");
  ASSERT_EQ(out.width, 8) << "columns 0 and 5 dropped, colour and mask side by side";
  ASSERT_EQ(out.height, 3) << "row 0 dropped";
  // Trimming moves source (1, 1) to (0, 0). The colour half is 4 columns wide, so the mask value
  // for output (x, y) is at (x + 4, y): source (2, 2) becomes (1, 1), with its mask at (5, 1).
  EXPECT_EQ(rgbAt(out, 0, 0), 0x0A141Eu);
  EXPECT_EQ(rgbAt(out, 4, 0), 0x000000u) << "equal renders are opaque";
  EXPECT_EQ(rgbAt(out, 5, 1), 0x5A5A5Au) << "mask = (90 × 3 − 0) / 3";
  EXPECT_EQ(rgbAt(out, 7, 2), 0x000000u);
}

TEST(AlphaFromRenders, FoldersBAndWGiveAnUntrimmedImageInOut) {
  GameFolder game;
  fs::create_directories(game.path() / "b");
  fs::create_directories(game.path() / "w");
  writeBmp(game, "b/pic.bmp", 6, 4, overBlack);
  writeBmp(game, "w/pic.bmp", 6, 4, overWhite);
  RunResult result = runUtility(game, "bw2a \"pic.bmp\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface out = readPicture(game, "out/pic.bmp");
  EXPECT_EQ(out.width, 12);
  EXPECT_EQ(out.height, 4);
  // Without trimming the mask begins at column 6. Source (0, 0) is 0 over black and 255 over
  // white, a full difference that gives a white mask; the opaque pixel (1, 1) has its mask at (7,
  // 1).
  EXPECT_EQ(rgbAt(out, 6, 0), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(out, 7, 1), 0x000000u);
}

TEST(AlphaFromRenders, BlackRenderAloneIsTakenOverPureWhite) {
  GameFolder game;
  // Only the middle column has colour. With 255 assumed for each channel of the white render,
  // 0x303030 sums to 144 and gives the mask 207 = 0xCF, while the black columns give 255 and are
  // trimmed away.
  writeBmp(game, "pic_b.bmp", 3, 2, [](int x, int) { return x == 1 ? 0x303030u : 0u; });
  RunResult result = runUtility(game, "bw2a3 \"pic\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface out = readPicture(game, "out/pic.bmp");
  ASSERT_EQ(out.width, 2) << "columns 0 and 2 are transparent";
  EXPECT_EQ(rgbAt(out, 1, 0), 0xCFCFCFu) << "(765 − 144) / 3 = 207";
}

// The heights 4 and 3 differ, so the pixels cannot be paired. The run must fail before an output
// picture exists.
TEST(AlphaFromRenders, RendersOfDifferentSizesAreRefused) {
  GameFolder game;
  writeBmp(game, "pic_b.bmp", 6, 4, overBlack);
  writeBmp(game, "pic_w.bmp", 6, 3, overWhite);
  RunResult result = runUtility(game, "bw2a2 \"pic\"");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(game.path() / "out" / "pic.bmp"));
}

TEST(PictureStatistics, CountsTheDifferencesOfEachChannel) {
  GameFolder game;
  // Two equal pixels give six differences in all: the first contributes 30, 20 and 10, the second
  // three zeros.
  writeSolidBmp(game, "g.bmp", 2, 1, 0x0A141E);
  RunResult result = runUtility(game, "grptest \"g.bmp\"");
  ASSERT_EQ(result.status, 0) << result.standardError;
  // Each channel starts from 0: blue 30, then 0; green 20, then 0; red 10, then 0.
  std::string expected = "\"g.bmp\" \x89\xf0\x90\xcd\x8c\x8b\x89\xca\n0 = 3\n10 = 1\n20 = 1\n30 = 1\n";
  EXPECT_EQ(game.readBytes("out.txt"), expected);
}

TEST(PictureFormats, ConvgifLoadsAnyFormatIntoTheBackgroundWithoutRedrawing) {
  GameFolder game;
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {200, 10, 20, 255});
  game.writeBytes("pic.gif.png", pngFile(4, 4, rgba));
  game.writeScript("0.txt", ";mode320\n" + gameScript("convgif \"pic.gif.png\"\nprint 1"));
  ScreenshotRun before = runForScreenshot(game);
  ASSERT_EQ(before.result.status, 0) << before.result.standardError;
  // After print 1 the screen is still black although the picture has been loaded. The second
  // script differs only in using repaint, which brings the picture up.
  EXPECT_EQ(before.image.at(1, 1), (Rgb{0, 0, 0}));
  game.writeScript("0.txt", ";mode320\n" + gameScript("convgif \"pic.gif.png\"\nrepaint"));
  ScreenshotRun after = runForScreenshot(game);
  EXPECT_EQ(after.image.at(1, 1), (Rgb{200, 10, 20}));
  // The picture covers coordinates 0 to 3, so (4, 4) is the first pixel diagonally outside it and
  // must stay black.
  EXPECT_EQ(after.image.at(4, 4), (Rgb{0, 0, 0}));
}

// convgif reads through the picture loader, so a file it cannot read is that loader's error,
// after a line naming the file.
TEST(PictureFormats, ConvgifOfAMissingOrDamagedFileIsThePictureLoaderError) {
  GameFolder game;
  game.writeBytes("broken.gif", "GIF89a but no picture");
  for (const char* name : {"none.gif", "broken.gif"}) {
    RunResult result = runUtility(game, std::string("convgif \"") + name + "\"");
    EXPECT_EQ(result.status, 1);
    const std::string reasonLine = std::string("torvane: ") + name + ": ";
    // Position 0 means the line naming the file comes first in the error output. The line breaks
    // around the loader's message below require it to stand on a line of its own.
    EXPECT_EQ(result.standardError.find(reasonLine), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find("\nエラー: JPEGがロード出来ません。OLEが使えません\n"), std::string::npos)
        << result.standardError;
  }
}

// Whether any pixel of the rectangle differs from `colour`.
bool anyInk(const Surface& surface, int left, int top, int right, int bottom, uint32_t colour) {
  // The right and bottom edges are excluded, so neighbouring cells can be given as 0 to 8 and 8 to
  // 16 without sharing a column.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (rgbAt(surface, x, y) != colour) return true;
  return false;
}

TEST(FontSheets, FiftySevenCharactersOneCellEach) {
  GameFolder game;
  RunResult result = runUtility(game, "font2bmp \"ＭＳ ゴシック\",8,16");
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface sheet = readPicture(game, "testfont.bmp");
  // Cell n covers columns 8n to 8n + 7, and 57 cells make the sheet 456 pixels wide.
  ASSERT_EQ(sheet.width, 57 * 8);
  ASSERT_EQ(sheet.height, 16);
  EXPECT_FALSE(anyInk(sheet, 0, 0, 8, 16, 0)) << "the first character is a blank";
  EXPECT_TRUE(anyInk(sheet, 8, 0, 16, 16, 0)) << "then the digit 0";
  EXPECT_TRUE(anyInk(sheet, 56 * 8, 0, 57 * 8, 16, 0)) << "the colon ends the sheet";
}

TEST(PlaceholderPictures, WhiteWithTheirNameInBlack) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", "createdummy \"dummy.bmp\""));
  RunResult result = runHeadless(game);
  ASSERT_EQ(result.status, 0) << result.standardError;
  Surface picture = readPicture(game, "dummy.bmp");
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // Three bands pin down where the name is drawn: rows 0 to 179 and 280 to 479 must be pure white,
  // and the ink must appear in between, within the left 450 columns.
  EXPECT_FALSE(anyInk(picture, 0, 0, 640, 180, 0xFFFFFF));
  EXPECT_TRUE(anyInk(picture, 0, 180, 450, 280, 0xFFFFFF));
  EXPECT_FALSE(anyInk(picture, 0, 280, 640, 480, 0xFFFFFF));
}

}  // namespace
}  // namespace torvane::testing
