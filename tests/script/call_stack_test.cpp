// The frames commands leave on the CallStack, looked at where a script stops inside them.

#include "base/cp932.h"
#include "support/in_process.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs short scripts in process and checks what loops, calls and reset leave on the call stack
// when the script ends. stopIn builds the script, requires an error-free run and hands back the
// finished run, so the engine can still be read afterwards. Entries that hold script positions are
// turned back into text by textAt, so a test names the words where execution would resume instead
// of an offset.
struct Stopped {
  InProcessRun run;
  const script::CallStack& stack() const { return run.engine->callStack; }
  // The script text from an offset to the end of its line.
  std::string textAt(int offset) const {
    // On a last line without a newline find gives npos, and the still huge count makes substr stop
    // at the end of the buffer.
    const std::string& buffer = run.engine->script.buffer;
    return base::sjisToUtf8(buffer.substr(offset, buffer.find('\n', offset) - offset));
  }
};

Stopped stopIn(const std::string& body, const std::string& define = "") {
  GameFolder game;
  game.writeScript("0.txt", gameScript(body, define));
  Stopped stopped{runInProcess(game)};
  EXPECT_FALSE(stopped.run.error) << (stopped.run.error ? base::sjisToUtf8(stopped.run.error->message) : "");
  return stopped;
}

TEST(CallStack, ForPushesVariableEndStepAndTheNegatedBody) {
  Stopped stopped = stopIn("for %3 = 1 to 5 step 2 : end\nnext");
  ASSERT_EQ(stopped.stack().depth(), 4);
  const auto& entries = stopped.stack().entries();
  EXPECT_EQ(entries[0], 3);
  EXPECT_EQ(entries[1], 5);
  EXPECT_EQ(entries[2], 2);
  // The sign is checked first because a positive entry, once negated, would be no valid offset for
  // textAt.
  ASSERT_LE(entries[3], 0);
  EXPECT_EQ(stopped.textAt(-entries[3]), ": end");
}

TEST(CallStack, GosubPushesThePositionAfterItsLabel) {
  Stopped stopped = stopIn("gosub *sub : mov %1,1\n*sub\nend");
  ASSERT_EQ(stopped.stack().depth(), 1);
  EXPECT_EQ(stopped.textAt(stopped.stack().entries()[0]), ": mov %1,1");
}

TEST(CallStack, GetparamMovesTheReturnPositionBehindTheArguments) {
  Stopped stopped = stopIn("f 1, \"two\" : mov %1,1\n*f\ngetparam %1, $1\nend", "defsub f");
  ASSERT_EQ(stopped.stack().depth(), 1);
  EXPECT_EQ(stopped.textAt(stopped.stack().entries()[0]), ": mov %1,1");
}

TEST(CallStack, GettagMovesTheReturnPositionBehindTheBracket) {
  Stopped stopped = stopIn("goto *text\n*pre\ngettag $1, $2\nend\n*text\n[甲/乙]]続き", "pretextgosub *pre");
  ASSERT_EQ(stopped.stack().depth(), 1);
  EXPECT_EQ(stopped.textAt(stopped.stack().entries()[0]), "続き");
  EXPECT_EQ(stopped.run.str(1), "甲");
  EXPECT_EQ(stopped.run.str(2), "乙");
}

TEST(CallStack, SkippedForLeavesNoFrameAndContinuesAfterNext) {
  Stopped stopped = stopIn("for %1 = 5 to 1\nmov %2,1\nnext : end");
  EXPECT_EQ(stopped.stack().depth(), 0);
  EXPECT_EQ(stopped.run.engine->variables.getNum(2), 0);
}

TEST(CallStack, ResetEmptiesTheStack) {
  GameFolder game;
  // On the first start %300 becomes 1 and reset is reached with gosub's frame pushed; on the
  // second it becomes 2 and end comes before gosub.
  game.writeScript("0.txt", gameScript("add %300,1\nif %300 = 2 end\ngosub *sub\n*sub\nreset"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error);
  // %300 is global, so it counts the two starts; the stack was emptied by the reset.
  EXPECT_EQ(run.engine->variables.getNum(300), 2);
  EXPECT_EQ(run.engine->callStack.depth(), 0);
}

}  // namespace
}  // namespace torvane::testing
