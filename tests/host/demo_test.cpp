// The bundled demo, a short story, played headlessly: its opening movie, clicked through to its
// last page, its lookback opened with the wheel, and its click cursors seen on screen.

#include "support/game_folder.h"
#include "support/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace torvane::testing {
namespace {

// The text window the demo sets up: its rectangle and the rows of its first two text lines.
constexpr int kWindowLeft = 12, kWindowTop = 316, kWindowRight = 627, kWindowBottom = 471;
constexpr int kFirstLineTop = 334, kLinePitch = 34;

// Every display line of the story, as the executor hands it over.
const char* const kStory =
    "夕暮れの部屋に、オレンジ色の光が差しこむ。@\n"
    "窓辺に立つ(灯/あかり)は、さっきから空ばかり見ていた。\\\\\n"
    "&1「ねえ、知ってる？」#ffffff@\n"
    "灯がふり返って、いたずらっぽく笑った。@\n"
    "&1「今夜は、流れ星がたくさん見えるんだって。」#ffffff@\n"
    "そういえば、朝のニュースで言っていたっけ。\\\\\n"
    "&1「ねえ、いっしょに丘まで見に行こうよ。」#ffffff@\n"
    "ぼくはうなずいて、上着を手に取った。\\\\\n"
    "丘の上は、思っていたよりずっと寒かった。@\n"
    "見上げれば、空いっぱいの星が(瞬/またた)いている。@\n"
    "#a8e0ffこんなにたくさんの星を見たのは、はじめてだ。#ffffff\\\\\n"
    "１つ目の流れ星が、すうっと空をすべっていく。@\n"
    "２つ目の流れ星が、すうっと空をすべっていく。@\n"
    "３つ目の流れ星が、すうっと空をすべっていく。@\n"
    "&1「あっ、また！　ねえ、願いごとした？」#ffffff\\\\\n"
    "ぼくは心の中で、三つの願いをとなえた。@\n"
    "ひとつ、&2明日も晴れますように#ffffff。@\n"
    "ふたつ、&2また二人で来られますように#ffffff。@\n"
    "みっつ、&2ずっと、このままでいられますように#ffffff。\\\\\n"
    "&1「灯は、なにをお願いしたの？」#ffffff@\n"
    "たずねると、灯は少しだけ考えてから笑った。@\n"
    "&1「!s160……ないしょ。!s40」#ffffff@\n"
    "その夜の星空を、ぼくは今でも覚えている。\\\\\n"
    "――おしまい。@\n"
    "（ウィンドウは閉じるボタンで閉じられます）\n";

// Waits for the player from the first line to the last page.
constexpr int kStoryWaits = 24;

std::string clicks(int count) {
  std::string input;
  for (int i = 0; i < count; ++i) input += "wait click 320 200\n";
  return input;
}

// A copy of the demo, so that a run writes nothing into the source tree.
void copyDemo(GameFolder& game) {
  std::filesystem::copy(TORVANE_DEMO_FOLDER, game.path(), std::filesystem::copy_options::recursive);
}

struct Played {
  RunResult result;
  PngImage screen;
};

Played play(const std::string& input, const std::string& name) {
  GameFolder game;
  copyDemo(game);
  std::filesystem::path screenshot = game.path() / (name + ".png");
  Played played;
  played.result = runHeadless(game, {.input = input, .screenshot = screenshot, .killAfterSeconds = 120});
  if (std::filesystem::exists(screenshot)) played.screen = readPng(screenshot);
  return played;
}

bool anyPixel(const PngImage& image, int left, int top, int right, int bottom, const Rgb& colour) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (image.at(x, y) == colour) return true;
  return false;
}

TEST(Demo, PlaysTheStoryToItsLastPageAndThenWaitsForTheClose) {
  // On the third page the player looks back two pages with the wheel and returns.
  std::string input = clicks(6) + "wait wheel up\nwait wheel up\nwait wheel down\nwait wheel down\n" +
                      clicks(kStoryWaits - 6) + "+5000 close\n+0 answer yes\n";
  Played played = play(input, "last-page");
  ASSERT_EQ(played.result.status, 0) << played.result.standardError;
  EXPECT_EQ(played.result.text, kStory);
  ASSERT_EQ(played.screen.width, 640);
  // The last page is written in white in the window, over the hill at night, whose moon the
  // window leaves uncovered.
  EXPECT_TRUE(anyPixel(played.screen, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, Rgb{255, 255, 255}));
  EXPECT_EQ(played.screen.at(520, 90), (Rgb{250, 238, 190})) << describe(played.screen.at(520, 90));
}

TEST(Demo, OpensWithItsMovieOverTheNightSky) {
  GameFolder game;
  copyDemo(game);
  std::filesystem::path screenshot = game.path() / "opening.png";
  // A second into the movie (start-up takes half a second of virtual time).
  RunResult result = runHeadless(game, {.extraArguments = {"--time-limit", "1505"}, .screenshot = screenshot});
  ASSERT_EQ(result.status, 3) << result.standardError;
  PngImage screen = readPng(screenshot);
  for (auto [x, y] : {std::pair{20, 460}, std::pair{620, 20}, std::pair{320, 400}}) {
    EXPECT_GT(screen.at(x, y).blue, 40) << describe(screen.at(x, y));
    EXPECT_GT(screen.at(x, y).blue, screen.at(x, y).red) << describe(screen.at(x, y));
  }
}

TEST(Demo, WheelShowsAnEarlierPageInTheLookbackColourWithItsButton) {
  // Two wheel turns at the first wait of the third page: the second page, then the first.
  Played played = play(clicks(6) + "wait wheel up\nwait wheel up\n", "lookback");
  ASSERT_EQ(played.result.status, 4) << played.result.standardError;
  ASSERT_EQ(played.screen.width, 640);
  const Rgb lookbackText{255, 255, 64}, newerPageButton{140, 160, 210};
  EXPECT_TRUE(anyPixel(played.screen, 0, 0, 639, 479, lookbackText));
  EXPECT_TRUE(anyPixel(played.screen, 0, 0, 639, 479, newerPageButton));
}

TEST(Demo, CursorsAnimateAfterTheLastCharacterOfAWait) {
  struct Case {
    const char* wait;
    int clicksBefore;
    int line;
    Rgb colour;  // one the cursor's cells share and the text never shows
  };
  const Case cases[] = {
      {"click wait at the end of the first line", 0, 0, {255, 220, 120}},
      {"page wait at the end of the first page", 1, 1, {255, 250, 230}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.wait);
    // The pointer moves twice, a second apart, so the wait sees its cursor change cells.
    Played played = play(clicks(each.clicksBefore) + "wait move 320 200\n+1000 move 320 201\n", "cursor");
    ASSERT_EQ(played.result.status, 4) << played.result.standardError;
    ASSERT_EQ(played.screen.width, 640);
    const int top = kFirstLineTop + each.line * kLinePitch;
    EXPECT_TRUE(anyPixel(played.screen, kWindowLeft, top, kWindowRight, top + kLinePitch - 1, each.colour));
  }
}

}  // namespace
}  // namespace torvane::testing
