// Control+C: the page's text on the clipboard, as the window shows it, without skipping.

#include "access/page_text.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// A 25-character line wraps after 23; the ruby reading, the colour, speed and wait controls are
// not text.
constexpr const char* kPage =
    "今日は(晴天/せいてん)です。\n"
    "一二三四五六七八九十一二三四五六七八九十一二三四五\n"
    "#ff0000赤い!s0文字と!w10待ち@\n"
    "次の文\\\n";

constexpr const char* kShownAtTheClickWait =
    "今日は晴天です。\n"
    "一二三四五六七八九十一二三四五六七八九十一二三\n"
    "四五\n"
    "赤い文字と待ち";

TEST(PageCopy, ControlCCopiesThePageAndLeavesTheWaitWaiting) {
  TextRun run(kPage, {.input = "wait keydown Control\n+0 key C\n+0 keyup Control\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::InputExhausted) << run.error();
  EXPECT_EQ(run.run().platform->clipboardText(), kShownAtTheClickWait);
  // Still at the click wait: the next line was never drawn.
  EXPECT_EQ(access::pageTextUtf8(run.engine()), kShownAtTheClickWait);
}

TEST(PageCopy, EachPageCopiesItsOwnTextAndTheLogDoesNotMatter) {
  TextRun run(std::string("lookbackoff\n") + kPage,
              {.input = "wait click 1 1\nwait keydown Control\nwait key C\nwait keyup Control\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::InputExhausted) << run.error();
  EXPECT_EQ(run.run().platform->clipboardText(), std::string(kShownAtTheClickWait) + "\n次の文");
}

TEST(PageCopy, ControlHeldAloneStillSkips) {
  TextRun run(std::string(kPage) + "mov %1,1\n", {.input = "wait keydown Control\n"});
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_EQ(run.run().platform->clipboardText(), "");
}

TEST(PageCopy, CWithoutControlCopiesNothing) {
  TextRun run(kPage, {.input = "wait key C\n"});
  EXPECT_EQ(run.run().platform->clipboardText(), "");
}

}  // namespace
}  // namespace torvane::testing
