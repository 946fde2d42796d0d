// Images from the archive set: archived JPEG and BMP (LZSS and SPB entries), other formats
// through extraction, and what a missing entry gives under the quiet and dummy settings.

#include "base/cp932.h"
#include "graphics/image_loader.h"
#include "script/error.h"
#include "support/archive_game.h"
#include "support/picture_files.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using namespace graphics;

// Fixture for loading pictures out of one archive. A test packs entries into arc.tva, loads one of
// them through a specification such as ":c;photo.jpg", then reads the resulting surface or the
// error text. The constructor issues the "tva" command first, so each test starts with archive
// reading already chosen.
class ArchivedImages : public ::testing::Test {
 protected:
  ArchivedImages() { archive.command("tva"); }

  void pack(std::vector<tools::PackedEntry> entries, int headerSkip = 0) {
    archive.writeArchive("arc.tva", entries, archive::IndexLayout::ArchiveSet, headerSkip);
  }
  bool load(const std::string& specification) {
    return load_image(archive.engine, surface, base::sjis(specification));
  }
  // Turns a script error into "title: message" in UTF-8, so tests can compare it with plain
  // literals. The boolean result of load is dropped: a load that fails without throwing also gives
  // "no error", and the caller must look at the surface to tell the two apart.
  std::string errorOf(const std::string& specification) {
    try {
      load(specification);
    } catch (const script::ScriptError& error) {
      return base::sjisToUtf8(error.title) + ": " + base::sjisToUtf8(error.message);
    }
    return "no error";
  }
  // pixelColour fills in blue, green, red order; the shifts turn that into 0xRRGGBB.
  uint32_t rgbAt(int x, int y) const {
    uint8_t bgr[3];
    pixelColour(surface, x, y, bgr);
    return static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
  }

  ArchiveGame archive;
  Surface surface;
};

// A 5 × 3 picture whose pixels tell their place: red is 16 × column, green is the row and blue is
// 7. Pixel (4, 2) is therefore 0x400207.
std::string pictureBmp() {
  BmpOptions options;
  options.width = 5;
  options.height = 3;
  options.pixel = [](int x, int y) { return static_cast<uint32_t>(0x100000 * x + 0x000100 * y + 7); };
  return bmpFile(options);
}

// The last field is the length before compression, taken from the original bytes and not from the
// encoded ones.
tools::PackedEntry lzssEntry(const std::string& name, const std::string& bytes) {
  return {name, 2, tools::lzssEncode(toBytes(bytes)), static_cast<uint32_t>(bytes.size())};
}

TEST_F(ArchivedImages, LzssBmpWithAHeaderSkip) {
  archive.command("tv2");
  pack({lzssEntry("image\\bg.bmp", pictureBmp())}, 1);
  // The entry was packed as "image\bg.bmp"; asking for "Image/BG.bmp" also checks that letter case
  // and the kind of slash make no difference to the lookup.
  ASSERT_TRUE(load(":c;Image/BG.bmp"));
  EXPECT_EQ(surface.width, 5);
  EXPECT_EQ(rgbAt(4, 2), 0x400207u);
}

TEST_F(ArchivedImages, SpbBmpKeepsTheTagFields) {
  Surface picture = Surface::create24(4, 2);
  // Byte 3 * 3 + 2 of the second row is the red of pixel (3, 1), read back below as 0xEE0000.
  picture.rowFromTop(1)[3 * 3 + 2] = 0xEE;
  std::vector<uint8_t> spb = tools::spbEncode(picture);
  pack({{"sp.bmp", 1, spb, static_cast<uint32_t>(spb.size())}});
  ASSERT_TRUE(load(":a/2,100,0;sp.bmp"));
  EXPECT_EQ(surface.cell_count, 2);
  EXPECT_EQ(surface.trans_mode, kAlphaMask);
  EXPECT_EQ(rgbAt(3, 1), 0xEE0000u);
}

TEST_F(ArchivedImages, StoredJpegIsDecodedFromMemory) {
  pack({storedEntry("photo.jpg", jpegFile(8, 8, std::vector<uint8_t>(8 * 8 * 3, 128)))});
  ASSERT_TRUE(load(":c;photo.jpg"));
  EXPECT_EQ(surface.width, 8);
  // JPEG is lossy, so the grey of 128 may come back up to 2 off.
  EXPECT_NEAR(static_cast<int>(rgbAt(2, 2) & 0xFF), 128, 2);
  EXPECT_TRUE(archive.engine.graphics.loader.directArchiveJpeg);
}

TEST_F(ArchivedImages, OtherFormatsAreExtractedDecodedAndTheCopyRemoved) {
  pack({storedEntry("icon.png", pngFile(1, 1, {1, 2, 3, 255}))});
  ASSERT_TRUE(load(":c;icon.png"));
  EXPECT_EQ(rgbAt(0, 0), 0x010203u);
  // An empty temporary folder shows that the extracted copy is gone once the load returns.
  EXPECT_TRUE(std::filesystem::is_empty(archive.temporary.path()));
}

TEST_F(ArchivedImages, StoredBmpIsRefused) {
  pack({storedEntry("plain.bmp", pictureBmp())});
  EXPECT_EQ(errorOf("plain.bmp"), "エラー: BMPが圧縮されていません");
}

struct MissingCase {
  const char* name;
  const char* file;
  bool noLoadError;
  bool dummy;
  const char* outcome;  // "dummy", "none" or the error
};

void PrintTo(const MissingCase& test, std::ostream* out) { *out << test.name; }

class MissingEntry : public ArchivedImages, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingEntry, Gives) {
  // The archive holds only other.bmp, so the file named by each case is missing from it.
  pack({lzssEntry("other.bmp", pictureBmp())});
  archive.engine.errors.noLoadError = GetParam().noLoadError;
  archive.engine.graphics.loader.dummyOnMissing = GetParam().dummy;
  std::string error = errorOf(GetParam().file);
  // An error text counts first; without one, the surface decides between "dummy" and "none".
  std::string outcome = error != "no error" ? error : surface.hasImage() ? "dummy" : "none";
  EXPECT_EQ(outcome, GetParam().outcome);
  if (outcome == "dummy") {
    // The dummy is 2 pixels wide, which also tells it from the 5-pixel picture in the archive.
    EXPECT_EQ(surface.width, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MissingEntry,
    ::testing::Values(
        MissingCase{"bmp", "x.bmp", false, false, "エラー: TVAアーカイブからファイルx.bmpがみつかりません"},
        MissingCase{"jpg", "x.jpg", false, false, "エラー: TVAアーカイブからファイルx.jpgがみつかりません"},
        MissingCase{"bmp_dummy", "x.bmp", false, true, "dummy"},
        MissingCase{"jpg_dummy", "x.jpg", false, true, "dummy"},
        MissingCase{"bmp_quiet_dummy_wins", "x.bmp", true, true, "dummy"},
        // A quiet missing JPEG gets no dummy, and the final check still reports it.
        MissingCase{"jpg_quiet_beats_dummy", "x.jpg", true, true, "エラー: ロード失敗!"},
        MissingCase{"png_not_in_archive", "x.png", false, false, "ロードエラー: ファイルx.pngを開けません。"},
        MissingCase{"png_quiet", "x.png", true, false, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
