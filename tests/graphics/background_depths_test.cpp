// Backgrounds of every picture depth show exactly what the same picture in 24 bits shows: on the
// composed screen, under the screen filters, inside a background area, turned by drawbg2 and
// copied by bgcopy, whatever transparency tag the picture carries. The plain cases also check
// every pixel against the colours the picture was written with.

#include "engine/engine.h"
#include "support/in_process.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace torvane::testing {
namespace {

// Each case builds a throwaway game folder with one picture and a script, runs the script in
// process and takes the raw pixels of the composed screen. The same scene is then run with a twin
// picture made from the colours the first one stands for, and the two screens are compared byte
// for byte. Scenes that show the picture unchanged are also compared with a screen computed here
// without the engine. The tables of depths and scenes are crossed, so a new row in either is
// tested against the whole of the other.
constexpr int kWidth = 320;  // the screen of ";mode320"
constexpr int kHeight = 240;

// A picture written at one depth, and the colour (0xRRGGBB) its pixel (x, y) stands for.
struct Depth {
  const char* name;
  int bitsPerPixel;
  // Null for the depths without a palette; writePicture then leaves the default of BmpOptions in
  // place.
  std::function<uint32_t(int index)> paletteColour;
  std::function<uint32_t(int x, int y)> stored;  // palette index, or the stored value
  std::function<uint32_t(int x, int y)> colour;
};

// 37 and 91 are odd, so each channel takes 256 different values over the indices 0 to 255 and no
// two entries share a colour; a wrong index always shows. Index 1 gives 0x255BFE. Above 255 the
// last term would go negative and spill into the other channels.
uint32_t scrambled(int i) {
  return static_cast<uint32_t>((i * 37 & 0xFF) << 16 | (i * 91 & 0xFF) << 8 | (255 - i));
}
// The columns run to 319, so red wraps at 256: pixel (300, 10) is 0x2C0A36.
uint32_t gradient(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF)); }

int twoLevels(int x, int y) { return ((x / 7) + (y / 5)) & 1; }
int sixteenLevels(int x, int y) { return (x / 3 + y / 2) % 16; }
// A row is 320 pixels wide, so it passes through all 256 palette entries.
int allLevels(int x, int y) { return (x + 3 * y) & 0xFF; }
// 5-5-5 with every channel at 0 or 31: full or no intensity, whatever the widening rule.
uint32_t eightColours(int x, int y) { return static_cast<uint32_t>((x / 4 + y / 4) % 8); }
// Has to take the same bits as highColourAsRgb. At (20, 0) the bits are 5, red and blue: 0x7C1F
// here and 0xFF00FF there.
uint32_t highColour(int x, int y) {
  const uint32_t bits = eightColours(x, y);
  return (bits & 4 ? 0x7C00u : 0) | (bits & 2 ? 0x03E0u : 0) | (bits & 1 ? 0x001Fu : 0);
}
uint32_t highColourAsRgb(int x, int y) {
  const uint32_t bits = eightColours(x, y);
  return (bits & 4 ? 0xFF0000u : 0) | (bits & 2 ? 0x00FF00u : 0) | (bits & 1 ? 0x0000FFu : 0);
}

// In the 1-bit row index 0 is 0x102030, the very colour that the colour key scene names, so that
// key really occurs in the picture and must still be shown.
const Depth kDepths[] = {
    {"1_bit", 1, [](int i) { return i ? 0xF0E0D0u : 0x102030u; }, [](int x, int y) { return uint32_t(twoLevels(x, y)); },
     [](int x, int y) { return twoLevels(x, y) ? 0xF0E0D0u : 0x102030u; }},
    {"4_bit", 4, scrambled, [](int x, int y) { return uint32_t(sixteenLevels(x, y)); },
     [](int x, int y) { return scrambled(sixteenLevels(x, y)); }},
    {"8_bit", 8, scrambled, [](int x, int y) { return uint32_t(allLevels(x, y)); },
     [](int x, int y) { return scrambled(allLevels(x, y)); }},
    {"16_bit", 16, nullptr, highColour, highColourAsRgb},
    {"24_bit", 24, nullptr, gradient, gradient},
    {"32_bit", 32, nullptr, gradient, gradient},
};

void writePicture(GameFolder& game, const std::string& name, const Depth& depth) {
  BmpOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.bitsPerPixel = depth.bitsPerPixel;
  if (depth.paletteColour) options.paletteColour = depth.paletteColour;
  options.pixel = depth.stored;
  game.writeBytes(name, bmpFile(options));
}

// The same colours in 24 bits.
void writeTwin(GameFolder& game, const std::string& name, const Depth& depth) {
  // bitsPerPixel is left alone: the twin relies on the default depth of BmpOptions.
  BmpOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.pixel = depth.colour;
  game.writeBytes(name, bmpFile(options));
}

struct Scene {
  const char* name;
  const char* define;
  std::string body;  // PICTURE stands for the picture's file name
  bool wholePicture;  // the screen shows the picture as it is, every pixel
};

std::string withPicture(std::string body, const std::string& picture) {
  // The search restarts at the beginning after each replacement, so a file name containing PICTURE
  // in capitals would loop forever.
  for (size_t at = body.find("PICTURE"); at != std::string::npos; at = body.find("PICTURE"))
    body.replace(at, 7, picture);
  return body;
}

std::vector<uint8_t> screenAfter(const Scene& scene, const std::string& picture, const std::function<void(GameFolder&)>& write) {
  GameFolder game;
  write(game);
  BmpOptions sprite;
  sprite.width = 30;
  sprite.height = 20;
  sprite.pixel = [](int, int) { return 0x40C080u; };
  game.writeBytes("sprite.bmp", bmpFile(sprite));
  game.writeScript("0.txt", ";mode320\n*define\n" + std::string(scene.define) + "\ngame\n*start\n" +
                                withPicture(scene.body, picture) + "\nend\n");
  InProcessRun run = runInProcess(game);
  EXPECT_EQ(run.status, base::ExitStatus::Normal) << (run.error ? run.error->message : "");
  // Without an engine the result is empty; firstDifference copes, since it compares sizes first
  // and divides by the stride only inside the loop.
  return run.engine ? run.engine->screenSurface.pixels : std::vector<uint8_t>{};
}

// Where the first differing pixel is, for the failure message.
std::string firstDifference(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& expected) {
  if (shown.size() != expected.size()) return "sizes " + std::to_string(shown.size()) + " and " + std::to_string(expected.size());
  // Rows are stored bottom-up. With a stride of 960, byte 963 is in the second stored row and is
  // reported as pixel 1, 238.
  const int stride = static_cast<int>(shown.size()) / kHeight;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != expected[i])
      return "pixel " + std::to_string(static_cast<int>(i) % stride / 3) + ", " +
             std::to_string(kHeight - 1 - static_cast<int>(i) / stride);
  return "none";
}

std::vector<uint8_t> pictureAsScreen(const Depth& depth) {
  // Rows are padded to a multiple of four bytes; 320 pixels take exactly 960.
  const int stride = (kWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> screen(static_cast<size_t>(stride) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t colour = depth.colour(x, y);
      // The top row goes last and the bytes are blue, green, red, matching the layout of the
      // engine's screen surface so that the vectors compare directly.
      uint8_t* pixel = screen.data() + static_cast<size_t>(kHeight - 1 - y) * stride + x * 3;
      pixel[0] = static_cast<uint8_t>(colour);
      pixel[1] = static_cast<uint8_t>(colour >> 8);
      pixel[2] = static_cast<uint8_t>(colour >> 16);
    }
  return screen;
}

// The last field is true only where the finished screen must equal the picture itself; the other
// scenes crop, move, cover or recolour it and have just the twin to compare with.
const Scene kScenes[] = {
    {"plain", "", "bg \"PICTURE\",1", true},
    {"copy_tag", "", "bg \":c;PICTURE\",1", true},
    {"top_left_key_tag", "", "bg \":l;PICTURE\",1", true},
    {"top_right_key_tag", "", "bg \":r;PICTURE\",1", true},
    {"colour_key_tag", "", "bg \":#102030;PICTURE\",1", true},
    {"palette_key_tag", "", "bg \":!1;PICTURE\",1", true},
    {"default_transparency_alpha", "transmode alpha", "bg \"PICTURE\",1", false},
    {"alpha_tag_centres_the_colour_half", "", "bg \":a;PICTURE\",1", false},
    {"two_cells_centre_the_first", "", "bg \":c/2,100,0;PICTURE\",1", false},
    {"sprites_over_it", "", "bg \"PICTURE\",0\nlsp 5,\":c;sprite.bmp\",100,50,128\nlsp 6,\":l;sprite.bmp\",-10,200\nprint 1", false},
    {"negative_and_monochrome", "", "bg \"PICTURE\",0\nnega 1\nmonocro #ff8040\nprint 1", false},
    {"background_area", "bgalia 40,30,200,100", "bg \"PICTURE\",1", false},
    {"turned_by_drawbg2", "", "bg \"PICTURE\",1\ndrawbg2 100,140,70,130,33\ndraw", false},
    {"drawn_by_drawbg", "", "bg \"PICTURE\",1\ndrawclear\ndrawbg\ndraw", true},
    {"kept_by_bgcopy", "", "bg \"PICTURE\",0\nlsp 5,\":c;sprite.bmp\",100,50\nprint 1\nbgcopy\ncsp -1\nprint 1", false},
    {"filled_white_by_flushout", "", "bg \"PICTURE\",1\nflushout 100\nprint 1", false},
};

TEST(BackgroundDepths, EveryDepthShowsWhatTheSamePictureIn24BitsShows) {
  for (const Depth& depth : kDepths) {
    for (const Scene& scene : kScenes) {
      SCOPED_TRACE(std::string(depth.name) + " " + scene.name);
      const std::vector<uint8_t> shown =
          screenAfter(scene, "picture.bmp", [&](GameFolder& game) { writePicture(game, "picture.bmp", depth); });
      const std::vector<uint8_t> twin =
          screenAfter(scene, "twin.bmp", [&](GameFolder& game) { writeTwin(game, "twin.bmp", depth); });
      // Comparing inside EXPECT_TRUE keeps a failure from dumping 230400 bytes; the message names
      // one pixel instead.
      EXPECT_TRUE(shown == twin) << "first difference: " << firstDifference(shown, twin);
      // A mistake that spoils both runs alike would pass the comparison with the twin, so this one
      // uses colours computed without the engine.
      if (scene.wholePicture) {
        const std::vector<uint8_t> expected = pictureAsScreen(depth);
        EXPECT_TRUE(shown == expected) << "first difference: " << firstDifference(shown, expected);
      }
    }
  }
}

}  // namespace
}  // namespace torvane::testing
