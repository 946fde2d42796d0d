// Image tags and the image loader: tag syntax, every non-archive path of load_image_once (plain
// BMP, JPEG, PNG, decoder plug-in, dummy, mask merge, filters, cache, JPEG mode) and the
// loader's error messages.

#include "base/cp932.h"
#include "graphics/image_loader.h"
#include "graphics/image_tag.h"
#include "engine/engine.h"
#include "host/startup.h"
#include "platform/headless/headless_platform.h"
#include "script/error.h"
#include "support/game_folder.h"
#include "support/picture_files.h"
#include "tools/spb_encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace torvane::testing {
namespace {

using namespace graphics;

// `name` becomes part of the test's name, so it must be unique in its list and use only letters,
// digits and underscores. `check` receives the parsed tag and holds the expectations.
struct TagCase {
  const char* name;
  const char* specification;
  std::function<void(const ImageTag&)> check;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the structure.
void PrintTo(const TagCase& test, std::ostream* out) { *out << test.name; }

class TagSyntax : public ::testing::TestWithParam<TagCase> {};

// The literals are UTF-8 while the parser reads the script encoding, hence the conversion before
// parsing.
TEST_P(TagSyntax, Parses) { GetParam().check(parseImageTag(base::sjis(GetParam().specification))); }

INSTANTIATE_TEST_SUITE_P(
    Forms, TagSyntax,
    ::testing::Values(
        TagCase{"cursor_cells", ":l/3,160,2;cursor0.bmp",
                [](const ImageTag& tag) {
                  // The letter l picks the key colour from the top left pixel. The numbers after
                  // the slash are the cell count, the wait and the animation mode, and the
                  // semicolon ends the tag.
                  EXPECT_EQ(tag.transMode, kTopLeftKey);
                  ASSERT_TRUE(tag.cells);
                  EXPECT_EQ(tag.cells->count, 3);
                  EXPECT_EQ(tag.cells->wait, 160);
                  EXPECT_EQ(tag.cells->mode, kPingPong);
                  EXPECT_EQ(tag.fileName, "cursor0.bmp");
                }},
        TagCase{"per_cell_waits", ":c/2,<100,300>,0;x.bmp",
                [](const ImageTag& tag) {
                  ASSERT_TRUE(tag.cells);
                  // A wait of -1 says that there is no common wait and that the list holds one for
                  // each cell.
                  EXPECT_EQ(tag.cells->wait, -1);
                  EXPECT_EQ(tag.cells->waits, (std::vector<int>{100, 300}));
                }},
        TagCase{"mode_3_never_advances", ":c/2,100,3;x.bmp",
                [](const ImageTag& tag) { EXPECT_EQ(tag.cells->wait, kNeverAdvance); }},
        TagCase{"unknown_letter_is_ignored", ":x;y.bmp",
                [](const ImageTag& tag) {
                  // transMode stays empty, which differs from any chosen mode: it lets the loader
                  // put its default transparency in.
                  EXPECT_FALSE(tag.transMode);
                  EXPECT_EQ(tag.fileName, "y.bmp");
                }},
        TagCase{"colour_key", ":#00ff80;chara.bmp",
                [](const ImageTag& tag) {
                  // The six digits are read as pairs: 00, ff and 80 give 0, 255 and 128.
                  EXPECT_EQ(tag.transMode, kExplicitKey);
                  EXPECT_EQ(tag.keyRed, 0);
                  EXPECT_EQ(tag.keyGreen, 255);
                  EXPECT_EQ(tag.keyBlue, 128);
                }},
        TagCase{"key_index", ":!12;p.bmp", [](const ImageTag& tag) { EXPECT_EQ(tag.keyIndex, 12); }},
        TagCase{"filters_before_tag", "<b128, rgb255,0,10>:c;bg.bmp",
                [](const ImageTag& tag) {
                  // Several filters share one pair of angle brackets, separated by commas, and a
                  // blank after the comma is accepted. The commas inside rgb255,0,10 belong to
                  // that filter.
                  EXPECT_EQ(tag.brightness, 128);
                  EXPECT_EQ(tag.colourFilter, (std::array<int, 3>{255, 0, 10}));
                  EXPECT_EQ(tag.transMode, kCopy);
                  EXPECT_EQ(tag.fileName, "bg.bmp");
                }},
        TagCase{"no_tag", "image\\bg.bmp", [](const ImageTag& tag) { EXPECT_EQ(tag.fileName, "image\\bg.bmp"); }},
        TagCase{"mask_file", ":mmask.bmp;a.bmp",
                [](const ImageTag& tag) {
                  // Only the first m is the tag letter. The mask's name follows at once and runs
                  // to the semicolon.
                  EXPECT_EQ(tag.maskFile, "mask.bmp");
                  EXPECT_EQ(tag.fileName, "a.bmp");
                }},
        TagCase{"string_sprite_with_size", ":s/20,22,2,1;#ffffff#ff0000文字",
                [](const ImageTag& tag) {
                  // The four numbers up to the semicolon are width, height, spacing and parameter.
                  // Colours follow for as long as a # continues them, and the remainder is the
                  // text.
                  ASSERT_TRUE(tag.stringSprite);
                  EXPECT_EQ(tag.stringSprite->width, 20);
                  EXPECT_EQ(tag.stringSprite->height, 22);
                  EXPECT_EQ(tag.stringSprite->spacing, 2);
                  EXPECT_EQ(tag.stringSprite->parameter, 1);
                  EXPECT_EQ(tag.stringSprite->colours, (std::vector<uint32_t>{0xFFFFFF, 0xFF0000}));
                  EXPECT_EQ(tag.stringSprite->text, base::sjis("文字"));
                }},
        TagCase{"string_sprite_twelfth_colour_starts_the_text",
                ":s#000001#000002#000003#000004#000005#000006#000007#000008#000009#00000a#00000b#00000c",
                [](const ImageTag& tag) {
                  // At most eleven colours are taken, so the twelfth group, though it looks like a
                  // colour, stays in the text. Without a slash after the s there is no size
                  // either.
                  EXPECT_EQ(tag.stringSprite->colours.size(), 11u);
                  EXPECT_FALSE(tag.stringSprite->hasSize);
                  EXPECT_EQ(tag.stringSprite->text, "#00000c");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Script errors carry CP932 text. Converting it here lets the cases compare against plain
// literals.
struct Error {
  std::string message;  // UTF-8
  std::string title;
};

// Returns nothing when the action completes, so a caller asserts the result before reading it. An
// exception of another type passes through and fails the test on its own.
template <typename Action>
std::optional<Error> errorOf(Action&& action) {
  try {
    action();
  } catch (const script::ScriptError& error) {
    return Error{base::sjisToUtf8(error.message), base::sjisToUtf8(error.title)};
  }
  return std::nullopt;
}

struct TagErrorCase {
  const char* name;
  const char* specification;
  const char* message;
  const char* title;
};

void PrintTo(const TagErrorCase& test, std::ostream* out) { *out << test.name; }

class TagErrors : public ::testing::TestWithParam<TagErrorCase> {};

// Parsing alone has to raise these errors, so the tests need no engine and none of the named
// files.
TEST_P(TagErrors, AreReported) {
  auto error = errorOf([&] { parseImageTag(base::sjis(GetParam().specification)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, GetParam().message);
  EXPECT_EQ(error->title, GetParam().title);
}

constexpr const char* kTagMessage = "タグの指定がおかしいです。";

// The two wait cases miss from opposite sides: three cells with two waits run out of numbers, and
// two cells with three waits meet a comma where the bracket should close. The last case has its
// own message because a string sprite without a size must go straight on to a colour.
INSTANTIATE_TEST_SUITE_P(
    Malformed, TagErrors,
    ::testing::Values(TagErrorCase{"unknown_filter", "<q5>a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"unclosed_filter", "<b5", kTagMessage, "タグエラー"},
                      TagErrorCase{"r_without_gb", "<rg1,2,3>a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"colour_filter_without_comma", "<rgb1 2,3>a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"cells_without_comma", ":l/3;a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"too_few_waits", ":l/3,<1,2>,0;a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"waits_not_closed", ":l/2,<1,2,3>,0;a.bmp", kTagMessage, "タグエラー"},
                      TagErrorCase{"string_size_without_semicolon", ":s/1,2,3#ffffffx", kTagMessage, "タグエラー"},
                      TagErrorCase{"string_without_colour", ":sabc", "画像タグ:sの次は色指定#rrggbbです。", "エラー"}),
    [](const auto& info) { return std::string(info.param.name); });

// An Engine over a temporary game folder, without running a script.
class Loader : public ::testing::Test {
 public:
  // Order matters: members are built from top to bottom and the engine takes both the platform and
  // the folder's path. Destruction runs the other way, so the folder outlives the engine.
  GameFolder game;
  platform::HeadlessPlatform platform{{}, platform::TimeLimit{}};
  Engine engine{platform, game.path()};
  Surface surface;

  // Successive loads in one test go into the same surface, so the second sees what the first left
  // there, including its specification. That is what the caching test relies on.
  bool load(const std::string& specification) { return load_image(engine, surface, base::sjis(specification)); }
  std::optional<Error> loadError(const std::string& specification) {
    return errorOf([&] { load(specification); });
  }
  // The default options serve tests that need a valid picture but do not look at its contents.
  void writeBmp(const std::string& name, BmpOptions options = {}) { game.writeBytes(name, bmpFile(options)); }
  uint32_t rgbAt(int x, int y) const {
    uint8_t bgr[3];
    pixelColour(surface, x, y, bgr);
    return static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
  }
};

BmpOptions solidBmp(int width, int height, uint32_t rgb) {
  BmpOptions options;
  options.width = width;
  options.height = height;
  // The colour is captured by value because the function outlives this call inside the returned
  // options.
  options.pixel = [rgb](int, int) { return rgb; };
  return options;
}

TEST_F(Loader, PlainBmpInASubfolderAnyLetterCase) {
  // The name on disk differs from the tag in letter case and in its separator. The lookup has to
  // bridge both, while the surface keeps the specification as written.
  writeBmp("Image/Bg.BMP", solidBmp(5, 3, 0x102030));
  ASSERT_TRUE(load(":c;image\\bg.bmp"));
  EXPECT_EQ(surface.width, 5);
  EXPECT_EQ(surface.trans_mode, kCopy);
  EXPECT_EQ(rgbAt(4, 2), 0x102030u);
  EXPECT_EQ(surface.spec, ":c;image\\bg.bmp");
}

TEST_F(Loader, DefaultTransparencyAppliesWithoutATagLetter) {
  writeBmp("y.bmp");
  engine.graphics.loader.defaultTransparency = kCopy;
  ASSERT_TRUE(load(":x;y.bmp"));
  EXPECT_EQ(surface.trans_mode, kCopy);
  // Starts the second load from an empty surface, so the mode checked afterwards can come only
  // from that load.
  surface = {};
  engine.graphics.loader.defaultTransparency = kTopLeftKey;
  ASSERT_TRUE(load("y.bmp"));
  EXPECT_EQ(surface.trans_mode, kTopLeftKey);
}

TEST_F(Loader, SameSpecificationAgainDoesNotTouchTheDiskAndRewinds) {
  writeBmp("x.bmp", solidBmp(6, 2, 0xABCDEF));
  ASSERT_TRUE(load(":a/3,100,0;x.bmp"));
  // Moves the animation off its first cell, so that a 0 after the second load proves the rewind.
  surface.cell = 2;
  // With the file gone, a load that went back to the disk would fail, so success means that the
  // picture in the surface was used again.
  std::filesystem::remove(game.path() / "x.bmp");
  ASSERT_TRUE(load(":a/3,100,0;x.bmp"));
  EXPECT_EQ(surface.cell, 0);
  EXPECT_EQ(surface.cell_count, 3);
  EXPECT_EQ(rgbAt(0, 0), 0xABCDEFu);
}

TEST_F(Loader, JpegFromDisk) {
  std::vector<uint8_t> rgb(16 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  game.writeBytes("photo.JPG", jpegFile(16, 8, rgb));
  ASSERT_TRUE(load(":c;photo.jpg"));
  EXPECT_EQ(surface.width, 16);
  EXPECT_EQ(surface.height, 8);
  EXPECT_EQ(surface.bitsPerPixel, 24);
  uint32_t pixel = rgbAt(3, 3);
  // JPEG is lossy, so even a single flat colour may come back a few steps away. Exact comparison
  // would depend on the codec's rounding.
  EXPECT_NEAR(static_cast<int>(pixel >> 16), 200, 3);
  EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 100, 3);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 50, 3);
}

std::string alphaPng() {
  // 2 × 1: an opaque red pixel and a green one at opacity 64.
  return pngFile(2, 1, {255, 0, 0, 255, 0, 255, 0, 64});
}

TEST_F(Loader, PngWithAlphaUnderTheAlphaTagSuppliesItsOwnMask) {
  game.writeBytes("icon.png", alphaPng());
  ASSERT_TRUE(load(":a;icon.png"));
  // The two columns of the picture become four, colour on the left and mask on the right.
  // cell_width gives back the visible width, 2.
  EXPECT_EQ(surface.width, 4);
  EXPECT_EQ(cell_width(surface), 2);
  EXPECT_EQ(rgbAt(0, 0), 0xFF0000u);
  EXPECT_EQ(rgbAt(1, 0), 0x00FF00u);
  EXPECT_EQ(rgbAt(2, 0), 0x000000u);  // mask 0: opaque
  EXPECT_EQ(rgbAt(3, 0), 0xBFBFBFu);  // mask 255 - 64
}

TEST_F(Loader, PngWithoutTheAlphaTagKeepsItsWidth) {
  game.writeBytes("icon.png", alphaPng());
  ASSERT_TRUE(load(":c;icon.png"));
  EXPECT_EQ(surface.width, 2);
  // The green pixel has an opacity of 64, yet keeps its full colour: with :c the opacity is
  // dropped, not blended in.
  EXPECT_EQ(rgbAt(1, 0), 0x00FF00u);
}

TEST_F(Loader, MaskFileMergesIntoAnAlphaImageTwiceAsWide) {
  writeBmp("a.bmp", solidBmp(3, 2, 0x112233));
  writeBmp("mask.bmp", solidBmp(3, 2, 0x808080));
  ASSERT_TRUE(load(":mmask.bmp;a.bmp"));
  EXPECT_EQ(surface.width, 6);
  EXPECT_EQ(surface.trans_mode, kAlphaMask);
  EXPECT_EQ(surface.cell_count, 1);
  // Unlike the plain load above, the merged image keeps no specification.
  EXPECT_TRUE(surface.spec.empty());
  EXPECT_EQ(rgbAt(2, 1), 0x112233u);
  // The mask's grey goes in as it is: 0x80 stays 0x80, whereas PNG opacity is inverted.
  EXPECT_EQ(rgbAt(3, 1), 0x808080u);
}

TEST_F(Loader, SpbFileFromDisk) {
  Surface picture = Surface::create24(3, 2);
  // Bytes run blue, green, red, so index 2 is the red of the first pixel, which the loaded picture
  // must show as 0x7F0000.
  picture.rowFromTop(0)[2] = 0x7F;
  std::vector<uint8_t> spb = tools::spbEncode(picture);
  game.writeBytes("pic.spb", std::string(spb.begin(), spb.end()));
  ASSERT_TRUE(load(":c;pic.spb"));
  EXPECT_EQ(surface.width, 3);
  EXPECT_EQ(rgbAt(0, 0), 0x7F0000u);
  EXPECT_EQ(surface.trans_mode, kCopy);
}

TEST_F(Loader, LayerSpriteIsOneBlackPixel) {
  // No file is put in the folder, so this name must be served without reading one.
  ASSERT_TRUE(load("*3"));
  EXPECT_EQ(surface.width, 1);
  EXPECT_EQ(surface.trans_mode, kTopLeftKey);
}

TEST_F(Loader, DummyOnMissingGivesTwoByTwoBlack) {
  engine.graphics.loader.dummyOnMissing = true;
  // The load counts as a success although none.bmp does not exist, so the caller gets a usable
  // picture instead of an error.
  ASSERT_TRUE(load(":l;none.bmp"));
  EXPECT_EQ(surface.width, 2);
  EXPECT_EQ(surface.height, 2);
}

TEST_F(Loader, NoLoadErrorReturnsQuietly) {
  engine.errors.noLoadError = true;
  // A missing file gives false and no exception. The caller then has to test the result, because
  // the surface holds no image.
  EXPECT_FALSE(load("none.bmp"));
  EXPECT_FALSE(surface.hasImage());
}

TEST_F(Loader, JpegModeFallsBackToTheJpegQuietly) {
  engine.graphics.loader.jpegMode = true;
  // Only the JPEG exists, so the .bmp in the tag must be exchanged for .jpg. The stored
  // specification names the file that was really read.
  game.writeBytes("bg.jpg", jpegFile(4, 4, std::vector<uint8_t>(48, 90)));
  ASSERT_TRUE(load(":c;bg.bmp"));
  EXPECT_EQ(surface.width, 4);
  EXPECT_EQ(surface.spec, ":c;bg.jpg");
}

// `prepare` sets up files and switches on the fixture before the load. These are free lambdas, not
// members, which is why the fixture's members are public.
struct LoadErrorCase {
  const char* name;
  std::function<void(Loader&)> prepare;
  const char* specification;
  const char* message;
  const char* title;
};

void PrintTo(const LoadErrorCase& test, std::ostream* out) { *out << test.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one inherited from Loader.
class LoadErrors : public Loader, public ::testing::WithParamInterface<LoadErrorCase> {};

TEST_P(LoadErrors, AreReported) {
  GetParam().prepare(*this);
  auto error = loadError(GetParam().specification);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, GetParam().message);
  EXPECT_EQ(error->title, GetParam().title);
}

// The title separates the stages: a file that cannot be opened has a load error title, while a
// file that is found but cannot be decoded has the general one. An unknown format counts as the
// first kind even though the file exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrors,
    ::testing::Values(
        LoadErrorCase{"missing_file", [](Loader&) {}, "x.bmp", "ファイルx.bmpを開けません。", "ロードエラー"},
        LoadErrorCase{"unknown_format", [](Loader& t) { t.game.writeBytes("x.zzz", "data"); }, "x.zzz",
                      "ファイルx.zzzを開けません。", "ロードエラー"},
        // No-load-error keeps the final check when no decoder takes the file.
        LoadErrorCase{"unknown_format_quiet",
                      [](Loader& t) {
                        t.game.writeBytes("x.zzz", "data");
                        t.engine.errors.noLoadError = true;
                      },
                      "x.zzz", "ロード失敗!", "エラー"},
        LoadErrorCase{"damaged_bmp", [](Loader& t) { t.game.writeBytes("x.bmp", "BM broken"); }, "x.bmp",
                      "ロード失敗!", "エラー"},
        LoadErrorCase{"damaged_jpeg", [](Loader& t) { t.game.writeBytes("x.jpg", "not a jpeg"); }, "x.jpg",
                      "JPEGがロード出来ません。OLEが使えません", "エラー"},
        LoadErrorCase{"jpeg_mode_neither_file",
                      [](Loader& t) { t.engine.graphics.loader.jpegMode = true; }, ":c;bg.bmp", ":c;bg.jpg",
                      "ロードエラー(JPEGMODE)"},
        LoadErrorCase{"mask_with_cells",
                      [](Loader& t) {
                        // Both pictures exist, so the error can come only from combining a mask
                        // file with two cells.
                        t.writeBmp("a.bmp");
                        t.writeBmp("m.bmp");
                      },
                      ":mm.bmp/2,100,0;a.bmp", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。",
                      "エラー"},
        LoadErrorCase{"filter_on_paletted",
                      [](Loader& t) {
                        BmpOptions options;
                        // With 8 bits a pixel is a palette index, not a colour, so the filter is
                        // refused instead of being applied to indices.
                        options.bitsPerPixel = 8;
                        t.writeBmp("p.bmp", options);
                      },
                      "<b100>:c;p.bmp", "フルカラー画像以外ではフィルタはかけられません", "エラー"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, StringSpriteFormSetsItsCellFieldsAndTakesItsTextFromAVariable) {
  engine.variables.setStr(5, "text");
  ASSERT_TRUE(load(":s/20,20,0;#ffffff#ff0000#00ff00$5"));
  // Four half-width characters in a cell 20 wide take 10 each, or 40. The mask doubles that and
  // three colours give three cells: 240. A shadow adds one column to both halves of a cell, 6 in
  // all.
  EXPECT_EQ(surface.width, 40 * 2 * 3 + (engine.text.shadow ? 2 * 3 : 0));
  EXPECT_EQ(surface.cell_count, 3);
  EXPECT_EQ(surface.trans_mode, kAlphaMask);
  EXPECT_EQ(surface.is_text, 1);
  // The cells are the same text in different colours, not frames, so they must not advance with
  // time.
  EXPECT_EQ(surface.cell_wait, kNeverAdvance);
  EXPECT_EQ(surface.anim_mode, kNoAnimation);
}

struct FilterCase {
  const char* name;
  const char* filter;
  uint32_t expected;
};

void PrintTo(const FilterCase& test, std::ostream* out) { *out << test.name; }

class Filters : public Loader, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, ChangeTheColours) {
  // One colour serves all cases: red 128, green 64, blue 192. It has channels that overflow when
  // doubled and one that does not.
  writeBmp("c.bmp", solidBmp(2, 2, 0x8040C0));
  ASSERT_TRUE(load(std::string(GetParam().filter) + ":c;c.bmp"));
  EXPECT_EQ(rgbAt(1, 1), GetParam().expected);
}

// A factor of 255 leaves a channel alone. At 510 the channels double: 128 and 192 stop at 255, and
// 64 becomes 128. A blue factor of 128 gives 192 × 128 / 255 = 96, or 0x60. Capital letters in the
// filter name are accepted too.
INSTANTIATE_TEST_SUITE_P(Cases, Filters,
                         ::testing::Values(FilterCase{"brightness_255_unchanged", "<b255>", 0x8040C0},
                                           FilterCase{"brightness_510_doubles_and_saturates", "<b510>", 0xFF80FF},
                                           FilterCase{"red_only", "<rgb255,0,0>", 0x800000},
                                           FilterCase{"half_blue", "<RGB255,255,128>", 0x804060}),
                         [](const auto& info) { return std::string(info.param.name); });

// The `spi` path: the *define block of a headless game registers the test decoder plug-in.
TEST(DecoderPlugin, SpiRegisteredDecoderLoadsItsFormat) {
  GameFolder game;
  // The script names testdecoder.dll, while the file is TestDecoder.so, so the lookup has to
  // ignore letter case and exchange the extension.
  std::filesystem::copy_file(TORVANE_TEST_DECODER, game.path() / "TestDecoder.so");
  game.writeScript("0.txt", gameScript("", "spi \"testdecoder.dll|tdi\""));
  std::string picture = "TDI1";
  // Width 2 and height 1 as 16-bit numbers, low byte first. The length is explicit because the
  // literal contains zero bytes. Three bytes per pixel follow, red first.
  picture += std::string("\x02\x00\x01\x00", 4);
  picture += std::string("\x10\x20\x30\x40\x50\x60", 6);
  game.writeBytes("pic.tdi", picture);

  platform::HeadlessPlatform platform({}, platform::TimeLimit{});
  Engine engine(platform, game.path());
  // The script's definitions run here. Until then the decoder list lacks the plug-in, so this must
  // come before the load.
  host::initialiseEngine(engine);
  ASSERT_EQ(engine.graphics.loader.decoders, (std::vector<std::string>{"testdecoder.dll|tdi"}));
  Surface surface;
  ASSERT_TRUE(load_image(engine, surface, ":c;pic.tdi"));
  EXPECT_EQ(surface.width, 2);
  EXPECT_EQ(surface.height, 1);
  uint8_t bgr[3];
  pixelColour(surface, 1, 0, bgr);
  // The second pixel is 40 50 60 in the file. Checking the three channels apart shows that red and
  // blue were not exchanged on the way to the surface.
  EXPECT_EQ(bgr[2], 0x40);
  EXPECT_EQ(bgr[1], 0x50);
  EXPECT_EQ(bgr[0], 0x60);
  // A file the plug-in refuses leaves no image: the final check reports it.
  game.writeBytes("bad.tdi", "XXXX");
  // The surface still holds the picture loaded above, and the refused file must nevertheless be
  // reported as a failure.
  auto error = errorOf([&] { load_image(engine, surface, ":c;bad.tdi"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "ロード失敗!");
}

// Goes through a whole run instead of calling the loader, because the line naming the file and the
// plug-in appears on the error output, beside the general message the script error carries.
TEST(DecoderPlugin, AFileThePluginRefusesIsNamedBesideTheLoadFailure) {
  GameFolder game;
  std::filesystem::copy_file(TORVANE_TEST_DECODER, game.path() / "TestDecoder.so");
  game.writeScript("0.txt", gameScript("bg \"bad.tdi\",1", "spi \"testdecoder.dll|tdi\""));
  game.writeBytes("bad.tdi", "XXXX");
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.standardError.find("torvane: bad.tdi: decoder plug-in testdecoder.dll could not read it\n"),
            std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find("エラー: ロード失敗!"), std::string::npos);
}

}  // namespace
}  // namespace torvane::testing
