// The plug-in example's game played as a player plays it: its layer's square is on the screen
// however long the first page is read, the results of its exec_dll command reach the text, and
// the square and the caption change colour on the last page. Positions, sizes, colours and
// numbers come from the game's own script.

#include "support/game_folder.h"
#include "support/game_script.h"
#include "support/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

const GameScript& sampleScript() {
  static const GameScript script(fs::path(TORVANE_SAMPLE_GAME_FOLDER) / "0.txt");
  return script;
}

Rgb colourOf(const std::string& hex) {
  const unsigned value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
  return {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value & 0xFF)};
}

// The square of layer 0 as `setlayer` starts it: "sample.dll/X Y SIZE RRGGBB".
struct Square {
  int top = 0;
  int size = 0;
  Rgb colour;
};

Square squareOfTheScript() {
  const std::vector<std::string> setlayer = sampleScript().argumentsStartingWith("setlayer", "0");
  EXPECT_EQ(setlayer.size(), 3u);
  Square square;
  if (setlayer.size() != 3) return square;
  std::istringstream parameters(setlayer[2].substr(setlayer[2].find('/') + 1));
  int x = 0;
  std::string colour;
  parameters >> x >> square.top >> square.size >> colour;
  square.colour = colourOf(colour);
  return square;
}

// Rows top … bottom that show the colour somewhere, and rows outside them that do too.
struct Found {
  bool inside = false;
  bool outside = false;
};

Found colourInRows(const PngImage& image, const Rgb& colour, int top, int bottom) {
  Found found;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == colour) (y >= top && y <= bottom ? found.inside : found.outside) = true;
  return found;
}

// A number as the text shows a numeric variable: in full-width digits.
std::string fullWidth(int number) {
  std::string text;
  for (char digit : std::to_string(number)) text += "\xEF\xBC" + std::string(1, static_cast<char>(0x90 + (digit - '0')));
  return text;
}

struct Played {
  RunResult result;
  PngImage screen;
  std::string finalized;  // what the layer's Finalize wrote
};

Played play(const std::string& input) {
  GameFolder game;
  fs::copy(TORVANE_SAMPLE_GAME_FOLDER, game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path screenshot = game.path() / "screen.png";
  Played played;
  played.result = runHeadless(game, {.input = input, .screenshot = screenshot});
  if (fs::exists(screenshot)) played.screen = readPng(screenshot);
  played.finalized = game.readBytes("sample_finalized.txt");
  return played;
}

TEST(SampleGame, TheSquareStaysOnTheScreenHoweverLongTheFirstPageIsRead) {
  const Square square = squareOfTheScript();
  ASSERT_GT(square.size, 0);
  // A second and half a minute: the square has crossed the screen once by then.
  for (int readMs : {1000, 30000}) {
    Played played = play("wait move 1 1\n+" + std::to_string(readMs) + " move 2 2\n");
    ASSERT_EQ(played.result.status, 4) << played.result.standardError;
    ASSERT_GT(played.screen.width, 0);
    const Found found = colourInRows(played.screen, square.colour, square.top, square.top + square.size - 1);
    EXPECT_TRUE(found.inside) << readMs << " ms";
    EXPECT_FALSE(found.outside) << readMs << " ms";
  }
}

TEST(SampleGame, PlaysThroughWithThePluginsResultsAndItsColourChanges) {
  const std::vector<std::string> call = sampleScript().arguments("exec_dll");
  ASSERT_EQ(call.size(), 1u);
  int a = 0, b = 0;
  ASSERT_EQ(std::sscanf(call[0].c_str(), "sample.dll/add %d %d", &a, &b), 2) << call[0];
  const std::string sum = std::to_string(a + b);
  const std::vector<std::string> message = sampleScript().argumentsStartingWith("layermessage", "0");
  ASSERT_EQ(message.size(), 2u);
  ASSERT_EQ(message[1].rfind("colour ", 0), 0u) << message[1];
  const Rgb newColour = colourOf(message[1].substr(7));
  const Square square = squareOfTheScript();

  // The last page, waited at: the square in its new colour, the old one gone.
  Played lastPage = play("wait click 320 200\nwait click 320 200\n");
  ASSERT_EQ(lastPage.result.status, 4) << lastPage.result.standardError;
  EXPECT_TRUE(colourInRows(lastPage.screen, newColour, square.top, square.top + square.size - 1).inside);
  EXPECT_FALSE(colourInRows(lastPage.screen, square.colour, 0, lastPage.screen.height - 1).inside);
  EXPECT_NE(lastPage.result.text.find("答えは" + fullWidth(a + b) + "です。"), std::string::npos) << lastPage.result.text;

  // Played to its end: the sum stays in %0 and the layer is finalized.
  Played ended = play("wait click 320 200\nwait click 320 200\nwait click 320 200\n");
  ASSERT_EQ(ended.result.status, 0) << ended.result.standardError;
  EXPECT_EQ(ended.result.dump()["%0"], sum);
  EXPECT_FALSE(ended.finalized.empty());
}

}  // namespace
}  // namespace torvane::testing
