// setfont and spfont through scripts.

#include "base/cp932.h"
#include "support/in_process.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using base::sjis;

TEST(FontCommands, SetfontChangesTheDefaultTextFace) {
  GameFolder game;
  // The first argument of gameScript is the body of the script, where setfont is accepted.
  game.writeScript("0.txt", gameScript("setfont \"ＭＳ 明朝\""));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  // Face names are held in Shift_JIS, so the UTF-8 literal is converted before it is compared.
  EXPECT_EQ(run.engine->fonts.defaultTextFace, sjis("ＭＳ 明朝"));
}

// The page being written keeps its face; the next page takes the new one.
TEST(FontCommands, SetfontTakesEffectAtTheNextPage) {
  // A script body and the face that must be in use once it has ended.
  struct Step {
    const char* body;
    const char* face;
  };
  for (const Step& step : {Step{"あ\nsetfont \"ＭＳ 明朝\"\nい/", "ＭＳ ゴシック"},
                           Step{"あ\nsetfont \"ＭＳ 明朝\"\nい\\\nう/", "ＭＳ 明朝"}}) {
    GameFolder game;
    game.writeScript("0.txt", gameScript(step.body));
    // The scripted click carries the second body past the page end written as a backslash. The
    // time limit bounds the wait.
    auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript("wait click 1 1\n"),
                                                                 platform::TimeLimit(600000));
    InProcessRun run = runInProcess(game, std::move(platform));
    ASSERT_EQ(run.status, base::ExitStatus::Normal) << step.body;
    // The text state and the glyph renderer each hold a face, and both must have followed the page
    // change.
    EXPECT_EQ(run.engine->text.faceName, sjis(step.face)) << step.body;
    EXPECT_EQ(run.engine->glyphs.font().face, sjis(step.face)) << step.body;
  }
}

TEST(FontCommands, TheDefaultTextFaceStartsAsMsGothic) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine->fonts.defaultTextFace, sjis("ＭＳ ゴシック"));
  // Distinguishes a sprite font that was never set from one whose values happen to be zero.
  EXPECT_FALSE(run.engine->fonts.spriteFont.given);
}

TEST(FontCommands, SpfontSetsTheStringSpriteFontWithPitchesFromTheSpacing) {
  GameFolder game;
  // The second argument of gameScript holds the definitions. The spacing is added to the cell
  // size: 20 + 3 = 23 across, with the 3 read from %1, and 22 − 2 = 20 down.
  game.writeScript("0.txt", gameScript("", "mov %1,3\nspfont \"ＭＳ Ｐゴシック\",20,22,%1,-2,1,0"));
  InProcessRun run = runInProcess(game);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  const text::SpriteFont& font = run.engine->fonts.spriteFont;
  EXPECT_TRUE(font.given);
  EXPECT_EQ(font.face, sjis("ＭＳ Ｐゴシック"));
  EXPECT_EQ(font.width, 20);
  EXPECT_EQ(font.height, 22);
  EXPECT_EQ(font.pitchX, 23);
  EXPECT_EQ(font.pitchY, 20);
  EXPECT_EQ(font.bold, 1);
  EXPECT_EQ(font.shadow, 0);
}

TEST(FontCommands, SpfontIsADefinitionCommandAndNeedsAllItsArguments) {
  GameFolder game;
  // Three of the seven arguments, in the section where the command is allowed, so the missing ones
  // are the cause of the error.
  game.writeScript("0.txt", gameScript("", "spfont \"ＭＳ ゴシック\",20,22"));
  InProcessRun run = runInProcess(game);
  EXPECT_EQ(run.status, base::ExitStatus::ScriptError);
  ASSERT_TRUE(run.error.has_value());

  GameFolder body;
  // A complete argument list this time, so the error can only come from the place of the command.
  // The message has to name it.
  body.writeScript("0.txt", gameScript("spfont \"ＭＳ ゴシック\",20,22,0,0,1,1"));
  InProcessRun inBody = runInProcess(body);
  EXPECT_EQ(inBody.status, base::ExitStatus::ScriptError);
  ASSERT_TRUE(inBody.error.has_value());
  EXPECT_NE(inBody.error->message.find("spfont"), std::string::npos);
}

}  // namespace
}  // namespace torvane::testing
