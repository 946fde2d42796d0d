// The window's sound worker: it sleeps until its source has work again or wakes it.

#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace torvane::platform {
namespace {

class CountingSource : public AudioSource {
 public:
  void render(int16_t*, int) override {}
  void workerTurn(uint32_t) override {
    std::lock_guard lock(mutex);
    ++turns;
    changed.notify_all();
  }
  std::optional<uint32_t> workerQuietMs(uint32_t) override {
    std::lock_guard lock(mutex);
    return quiet;
  }
  // Whether `turns` reaches `count` within `limit`; a generous time by default.
  bool reaches(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return turns >= count; });
  }
  int turnsNow() {
    std::lock_guard lock(mutex);
    return turns;
  }

  std::mutex mutex;
  std::condition_variable changed;
  int turns = 0;
  std::optional<uint32_t> quiet;
};

TEST(DeviceAudio, TheWorkerSleepsUntilWokenAndTurnsWhileItsSourceHasWork) {
  CountingSource source;
  DeviceAudio device;
  device.start(source, [] { return 0u; });
  ASSERT_TRUE(source.reaches(1)) << "a first turn at the start";
  // A worker that did not sleep would turn again at once: this wait ends at its turn.
  EXPECT_FALSE(source.reaches(2, std::chrono::milliseconds(50))) << "nothing to do: it sleeps";
  source.wakeWorker();
  ASSERT_TRUE(source.reaches(2)) << "woken, it turns";
  {
    std::lock_guard lock(source.mutex);
    source.quiet = 1;
  }
  source.wakeWorker();
  EXPECT_TRUE(source.reaches(12)) << "with work due it turns on by itself";
  {
    std::lock_guard lock(source.mutex);
    source.quiet.reset();
  }
  device.stop();  // ends the sleeping worker
  const int turns = source.turnsNow();
  source.wakeWorker();
  EXPECT_EQ(source.turnsNow(), turns) << "stopped, the source wakes no one";
}

}  // namespace
}  // namespace torvane::platform
