// The speech worker: the game's calls never wait for the synthesiser, only the newest text is
// spoken, a connection that fails is reported once, and closing does not wait on a synthesiser
// that hangs.

#include "platform/speech_worker.h"
#include "platform/speechd_speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace torvane::platform {
namespace {

// What the worker did with a fake synthesiser, and a gate that holds its connection attempt.
struct Synthesiser {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> calls;
  int connects = 0;
  bool gateOpen = true;
  bool refuses = false;
  bool connectReturned = false;

  void record(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
    changed.notify_all();
  }
  void open() {
    std::lock_guard lock(mutex);
    gateOpen = true;
    changed.notify_all();
  }
  // A guard against a broken worker, not a measure of its speed.
  template <typename Predicate>
  bool waitUntil(Predicate done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), done);
  }
};

class FakeOutput : public SpeechOutput {
 public:
  explicit FakeOutput(std::shared_ptr<Synthesiser> synthesiser) : synthesiser_(std::move(synthesiser)) {}
  void cancel() override { synthesiser_->record("cancel"); }
  void speak(const std::string& utf8) override { synthesiser_->record("speak " + utf8); }

 private:
  std::shared_ptr<Synthesiser> synthesiser_;
};

SpeechConnector connectorTo(const std::shared_ptr<Synthesiser>& synthesiser) {
  return [synthesiser](std::string& reason) -> std::unique_ptr<SpeechOutput> {
    std::unique_lock lock(synthesiser->mutex);
    ++synthesiser->connects;
    synthesiser->changed.notify_all();
    synthesiser->changed.wait(lock, [&] { return synthesiser->gateOpen; });
    synthesiser->connectReturned = true;
    synthesiser->changed.notify_all();
    if (synthesiser->refuses) {
      reason = "no daemon";
      return nullptr;
    }
    return std::make_unique<FakeOutput>(synthesiser);
  };
}

TEST(SpeechWorker, SpeaksOnlyTheNewestTextOnceTheSlowConnectionIsMade) {
  auto synthesiser = std::make_shared<Synthesiser>();
  synthesiser->gateOpen = false;
  SpeechWorker worker(connectorTo(synthesiser));
  worker.say("一");
  ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->connects == 1; }));
  worker.say("二");
  worker.say("三");
  {
    std::lock_guard lock(synthesiser->mutex);
    EXPECT_FALSE(synthesiser->connectReturned);  // the calls above did not wait for it
  }
  synthesiser->open();
  ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->calls.size() >= 2; }));
  worker.say("四");
  ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->calls.size() >= 4; }));
  worker.silence();
  ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->calls.size() >= 5; }));
  std::lock_guard lock(synthesiser->mutex);
  EXPECT_EQ(synthesiser->calls, (std::vector<std::string>{"cancel", "speak 三", "cancel", "speak 四", "cancel"}));
  EXPECT_EQ(synthesiser->connects, 1);
}

TEST(SpeechWorker, AFailedConnectionIsReportedOnceAndThenNothingIsTried) {
  auto synthesiser = std::make_shared<Synthesiser>();
  synthesiser->refuses = true;
  ::testing::internal::CaptureStderr();
  {
    SpeechWorker worker(connectorTo(synthesiser));
    worker.say("一");
    ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->connectReturned; }));
    worker.say("二");
    worker.silence();
    worker.say("三");
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "torvane: warning: cannot speak: no daemon\n");
  std::lock_guard lock(synthesiser->mutex);
  EXPECT_EQ(synthesiser->connects, 1);
  EXPECT_TRUE(synthesiser->calls.empty());
}

TEST(SpeechWorker, ClosingLeavesAHangingSynthesiserBehind) {
  auto synthesiser = std::make_shared<Synthesiser>();
  synthesiser->gateOpen = false;
  {
    SpeechWorker worker(connectorTo(synthesiser));
    worker.say("一");
    ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->connects == 1; }));
  }
  {
    std::lock_guard lock(synthesiser->mutex);
    EXPECT_FALSE(synthesiser->connectReturned);
  }
  // The worker left behind ends once its synthesiser answers, speaking nothing.
  synthesiser->open();
  ASSERT_TRUE(synthesiser->waitUntil([&] { return synthesiser->connectReturned; }));
  std::lock_guard lock(synthesiser->mutex);
  EXPECT_TRUE(synthesiser->calls.empty());
}

// No daemon listens at that address (and none is installed to be started here).
class NoDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("SPEECHD_ADDRESS");
    if (previous) previous_ = previous;
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/torvane-test/speechd.sock", 1);
  }
  void TearDown() override {
    if (previous_) ::setenv("SPEECHD_ADDRESS", previous_->c_str(), 1);
    else ::unsetenv("SPEECHD_ADDRESS");
  }
  std::optional<std::string> previous_;
};

TEST_F(NoDaemon, TheConnectorGivesTheReason) {
  std::string reason;
  EXPECT_EQ(connectToSpeechd(reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

TEST_F(NoDaemon, SpeechComesBackAtOnceAndWarnsOnce) {
  ::testing::internal::CaptureStderr();
  {
    std::unique_ptr<Speech> speech = makeSpeechdSpeech();
    speech->say("テスト");
    speech->say("もう一度");
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The worker may still be connecting when the speech is closed; then it says nothing here.
  EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  if (!errors.empty()) {
    EXPECT_EQ(errors.rfind("torvane: warning: cannot speak: ", 0), 0u) << errors;
  }
}

}  // namespace
}  // namespace torvane::platform
