// The one form of the lines a run writes on stderr about what it goes on without.

#include "base/warnings.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace torvane::base {
namespace {

TEST(Warnings, EachFormIsOneLine) {
  testing::internal::CaptureStderr();
  warn("cannot write /tmp/x: Permission denied");
  warnAboutFile("\x89\xE6\x91\x9C.bmp", "not a picture");  // 画像.bmp in Shift-JIS
  warnPlain("cannot read 0.txt: is a folder");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "torvane: warning: cannot write /tmp/x: Permission denied\n"
            "torvane: 画像.bmp: not a picture\n"
            "torvane: cannot read 0.txt: is a folder\n");
}

// The sound and speech threads warn while the script thread does.
TEST(Warnings, LinesFromSeveralThreadsNeverInterleave) {
  constexpr int kThreads = 6;
  constexpr int kLinesEach = 200;
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread)
    threads.emplace_back([thread] {
      for (int line = 0; line < kLinesEach; ++line) warn("thread " + std::to_string(thread) + " says a long line of warning");
    });
  for (std::thread& thread : threads) thread.join();
  std::istringstream captured(testing::internal::GetCapturedStderr());
  std::set<std::string> expected;
  for (int thread = 0; thread < kThreads; ++thread)
    expected.insert("torvane: warning: thread " + std::to_string(thread) + " says a long line of warning");
  int lines = 0;
  for (std::string line; std::getline(captured, line); ++lines) ASSERT_TRUE(expected.count(line)) << line;
  EXPECT_EQ(lines, kThreads * kLinesEach);
}

}  // namespace
}  // namespace torvane::base
