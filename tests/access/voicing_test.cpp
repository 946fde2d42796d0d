// Self-voicing: off until the key v, then each wait speaks what the page gained, and what comes
// under the highlight of a choice, a menu or a button wait is spoken.

#include "support/text_runs.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using Utterances = std::vector<std::string>;

const platform::RecordedSpeech& spoken(const TextRun& run) { return run.run().platform->spokenTexts(); }

// Each answer leaves its own number in %1, 1 for yes and 2 for no, so a test can tell which one
// was picked.
constexpr const char* kPageAndChoice =
    "一行目です。\n"
    "二行目です。@\n"
    "三行目\\\n"
    "select \"はい\",*yes,\"いいえ\",*no\n"
    "*yes\n"
    "mov %1,1\n"
    "end\n"
    "*no\n"
    "mov %1,2\n";

// The choice is still made by keyboard, so the empty list isn't due to a missing highlight.
TEST(Voicing, IsOffUntilTheKeyIsPressed) {
  TextRun run(kPageAndChoice, {.input = "wait click 1 1\nwait click 1 1\nwait key Down\nwait key Return\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_TRUE(spoken(run).utterances.empty());
}

// After voicing is switched off, the third Down wraps to the first answer. It is picked without
// being spoken, which %1 = 1 confirms.
TEST(Voicing, SpeaksThePageAtEachWaitAndTheHighlightedChoice) {
  TextRun run(kPageAndChoice, {.input = "wait key v\n"         // on: the page so far
                                        "wait click 1 1\n"     // the page wait speaks the rest
                                        "wait click 1 1\n"
                                        "wait keydown Down\n+10 keyup Down\n"  // はい
                                        "+200 keydown Down\n+10 keyup Down\n"  // いいえ, a key step later
                                        "wait key v\n"         // off
                                        "+200 keydown Down\n+10 keyup Down\n"  // はい, not spoken
                                        "wait key Return\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  // Lines gained together are joined by a space, and the second utterance holds only what was
  // added since the first.
  EXPECT_EQ(spoken(run).utterances, (Utterances{"一行目です。 二行目です。", "三行目", "はい", "いいえ"}));
  EXPECT_EQ(spoken(run).silences, 1);
}

// Control goes down at the third page's wait, after that page was spoken; the fourth is passed by
// skipping and is missing from the list.
TEST(Voicing, ANewPageIsSpokenWholeAndSkippedWaitsSpeakNothing) {
  TextRun run("一頁目\\\n二頁目\\\n三頁目\\\n四頁目\\\n",
              {.input = "wait key v\nwait click 1 1\nwait click 1 1\nwait keydown Control\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  EXPECT_EQ(spoken(run).utterances, (Utterances{"一頁目", "二頁目", "三頁目"}));
}

// Covers three sources of a spoken name: text written in the sprite, text taken from $5, and an
// image button without text, which is announced by its number.
TEST(Voicing, SpeaksTheHighlightedButton) {
  const std::string body =
      "mov $5,\"取消\"\n"
      "lsp 1,\":s/20,20,0;#ffffff#808080決定\",100,100\n"
      "lsp 2,\":s/20,20,0;#ffffff#808080$5\",100,200\n"
      "print 1\n"
      "btndef clear\n"
      "spbtn 1,1\n"
      "spbtn 2,2\n"
      "btn 3,10,300,50,20,0,0\n"
      "btnwait %1\n";
  TextRun run(body, {.input = "wait key v\n"
                              "wait keydown Down\n+10 keyup Down\n"
                              "+200 keydown Down\n+10 keyup Down\n"
                              "+200 keydown Down\n+10 keyup Down\n"
                              "wait click 10 300\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  // The click at 10, 300 hits the top left corner of button 3, so the wait returns 3.
  EXPECT_EQ(run.engine().variables.getNum(1), 3);
  EXPECT_EQ(spoken(run).utterances, (Utterances{"決定", "取消", "ボタン3"}));
}

}  // namespace
}  // namespace torvane::testing
