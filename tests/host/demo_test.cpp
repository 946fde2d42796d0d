// The bundled demo, a short story, played headlessly: its opening movie, its title screen, clicked
// through to its last page over one of its two branches, its lookback opened with the wheel, its
// click cursors seen on screen and its right-click menu opened.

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
    "#a8e0ffこんなにたくさんの星を見たのは、!d600はじめてだ。#ffffff\\\\\n"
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
    "&1「!s160……ないしょ。!s40」#ffffff\\\\\n"
    "ぼくは灯のとなりにすわって、空を見上げた。@\n"
    "&1「……きれいだね。」#ffffff@\n"
    "肩のふれたところが、すこしあたたかかった。\\\\\n"
    "その夜の星空を、ぼくは今でも覚えている。\\\\\n"
    "――おしまい。@\n"
    "（ウィンドウは閉じるボタンで閉じられます）\n";

// The title's "はじめる" button, and the first and second of the two choices near the end (the
// text window's first and second lines).
constexpr const char* kStart = "wait click 300 262\n";
constexpr const char* kChase = "wait click 100 330\n";
constexpr const char* kStay = "wait click 100 364\n";
// Waits for the player from the first line to the choice, and after it to the last page.
constexpr int kWaitsBeforeChoice = 22;
constexpr int kWaitsAfterChoice = 5;

// Clicks in the middle of the screen, where the story has no button: each ends one wait.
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
  std::string input = kStart + clicks(6) + "wait wheel up\nwait wheel up\nwait wheel down\nwait wheel down\n" +
                      clicks(kWaitsBeforeChoice - 6) + kStay + clicks(kWaitsAfterChoice) +
                      "+5000 close\n+0 answer yes\n";
  Played played = play(input, "last-page");
  ASSERT_EQ(played.result.status, 0) << played.result.standardError;
  EXPECT_EQ(played.result.text, kStory);
  // Music, voices and the chime all decode: no sound was refused on the way.
  EXPECT_EQ(played.result.standardError.find("torvane: "), std::string::npos) << played.result.standardError;
  ASSERT_EQ(played.screen.width, 640);
  // The last page is written in white in the window, over the hill at night, whose moon the
  // window leaves uncovered.
  EXPECT_TRUE(anyPixel(played.screen, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, Rgb{255, 255, 255}));
  EXPECT_EQ(played.screen.at(520, 90), (Rgb{250, 238, 190})) << describe(played.screen.at(520, 90));
}

TEST(Demo, ASecondRunAfterTheEndingGreetsThePlayerBack) {
  GameFolder game;
  copyDemo(game);
  const std::string toTheEnd = kStart + clicks(kWaitsBeforeChoice) + kStay + clicks(kWaitsAfterChoice);
  RunResult first = runHeadless(game, {.input = toTheEnd + "+5000 close\n+0 answer yes\n", .killAfterSeconds = 120});
  ASSERT_EQ(first.status, 0) << first.standardError;
  EXPECT_TRUE(std::filesystem::exists(game.path() / "gloval.sav"));
  EXPECT_TRUE(std::filesystem::exists(game.path() / "kidoku.dat"));
  RunResult second = runHeadless(game, {.input = kStart + clicks(1), .killAfterSeconds = 120});
  EXPECT_EQ(second.status, 4) << second.standardError;
  EXPECT_EQ(second.text.substr(0, second.text.find('\n')), "おかえりなさい。もう一度、あの丘へ行こう。\\\\");
  EXPECT_NE(second.variables.find("%200=1\n"), std::string::npos);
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
  Played played = play(kStart + clicks(6) + "wait wheel up\nwait wheel up\n", "lookback");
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
    Played played = play(kStart + clicks(each.clicksBefore) + "wait move 320 200\n+1000 move 320 201\n", "cursor");
    ASSERT_EQ(played.result.status, 4) << played.result.standardError;
    ASSERT_EQ(played.screen.width, 640);
    const int top = kFirstLineTop + each.line * kLinePitch;
    EXPECT_TRUE(anyPixel(played.screen, kWindowLeft, top, kWindowRight, top + kLinePitch - 1, each.colour));
  }
}

TEST(Demo, TheTitleScreenLightsItsButtonsAndEndsWithTheKeyboard) {
  // "はじめる" lights in the choice colour under the pointer; Up from no button walks to the
  // last button, "おわる", and Return picks it.
  Played lit = play("wait move 300 262\n", "title");
  ASSERT_EQ(lit.result.status, 4) << lit.result.standardError;
  EXPECT_TRUE(anyPixel(lit.screen, 268, 250, 372, 278, Rgb{255, 216, 144}));
  EXPECT_FALSE(anyPixel(lit.screen, 255, 295, 385, 323, Rgb{255, 216, 144}));
  Played ended = play("wait move 1 1\nwait key Up\nwait key Return\n", "title-end");
  EXPECT_EQ(ended.result.status, 0) << ended.result.standardError;
  EXPECT_EQ(ended.result.text, "");
}

TEST(Demo, TheChoiceBranchesTheStory) {
  Played chased = play(kStart + clicks(kWaitsBeforeChoice) + kChase + clicks(1), "chase");
  ASSERT_EQ(chased.result.status, 4) << chased.result.standardError;
  EXPECT_NE(chased.result.text.find("ぼくは丘の上まで走って、流れ星を追いかけた。@\n"), std::string::npos);
  EXPECT_EQ(chased.result.text.find("ぼくは灯のとなりにすわって"), std::string::npos);
}

TEST(Demo, TheRightClickMenuOffersSavingOverTheTintedScene) {
  // The menu's six entries of at most sixteen bytes: x from 216, rows of 28 from y 156.
  Played menu = play(kStart + clicks(1) + "wait rclick 320 200\nwait move 230 160\n", "menu");
  ASSERT_EQ(menu.result.status, 4) << menu.result.standardError;
  EXPECT_TRUE(anyPixel(menu.screen, 216, 156, 320, 183, Rgb{255, 255, 255})) << "セーブ is lit";
  Played slots = play(kStart + clicks(1) + "wait rclick 320 200\nwait click 230 160\nwait move 1 1\n", "slots");
  ASSERT_EQ(slots.result.status, 4) << slots.result.standardError;
  // The title "＜セーブ＞" in the text colour, white, above the five slot rows.
  EXPECT_TRUE(anyPixel(slots.screen, 250, 156, 390, 183, Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace torvane::testing
