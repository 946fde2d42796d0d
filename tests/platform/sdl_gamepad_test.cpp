// Game controllers through the SDL backend: a virtual controller plugged in, pressed and unplugged
// in SDL's offscreen "dummy" video driver.

#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace torvane::platform {
namespace {

// Drives the SDL backend with a virtual controller and checks the mouse and key messages that come
// out. A test plugs the controller in, polls so that the platform opens it, changes a button or
// axis, and polls again to collect the result. The fixture owns both the platform and SDL's handle
// to the virtual device.
class SdlGamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver name when video starts, so it has to be set before the platform exists.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy display gives no window the focus, without which SDL holds controller input back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    platform = std::make_unique<SdlPlatform>(TimeLimit());
    platform->createWindow(640, 480);
    platform->showWindow();
  }

  void TearDown() override {
    // A test may end with the controller still plugged in; the handle is closed before its device
    // is detached, and both before the platform goes.
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    platform.reset();
  }

  void plugIn() {
    // With the controller enums' sizes as counts, the tests can use SDL_CONTROLLER values directly
    // as joystick axis and button indices.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
  }

  void unplug() {
    SDL_JoystickClose(joystick);
    // Clearing both members keeps TearDown from releasing them twice and lets plugIn run again.
    joystick = nullptr;
    SDL_JoystickDetachVirtual(device);
    device = -1;
  }

  // The records of mouse buttons and keys the next polls bring.
  std::vector<Message> poll() {
    std::vector<Message> records;
    // Several rounds catch a record that comes late, and also show up an unwanted repeat, since
    // the tests expect exactly one.
    for (int round = 0; round < 5; ++round) {
      MessageQueue queue;
      platform->pollMessages(queue, true, false);
      for (const Message& message : queue)
        if (message.kind != MessageKind::Paint && message.kind != MessageKind::MouseMove) records.push_back(message);
    }
    return records;
  }

  std::unique_ptr<SdlPlatform> platform;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(SdlGamepad, PluggedInControllerClicksWhereThePointerWasPut) {
  plugIn();
  poll();  // the device-added event opens it
  platform->warpPointer(100, 50);
  // The new state reaches the platform only through a poll, so press and release each need their
  // own.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  std::vector<Message> pressed = poll();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
  std::vector<Message> released = poll();
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0].kind, MessageKind::LeftButtonDown);
  EXPECT_EQ(pressed[0].x, 100);
  EXPECT_EQ(pressed[0].y, 50);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].kind, MessageKind::LeftButtonUp);
}

TEST_F(SdlGamepad, StickIsAKeyAndUnpluggingLetsGo) {
  plugIn();
  poll();
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  std::vector<Message> leant = poll();
  ASSERT_EQ(leant.size(), 1u);
  EXPECT_EQ(leant[0].kind, MessageKind::KeyDown);
  EXPECT_EQ(leant[0].virtualKey, key::Down);
  // The stick is still leaning here, so the KeyUp has to come from losing the device.
  unplug();
  std::vector<Message> gone = poll();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].kind, MessageKind::KeyUp);
  EXPECT_EQ(gone[0].virtualKey, key::Down);
}

TEST_F(SdlGamepad, ControllerPluggedInAgainWorks) {
  plugIn();
  poll();
  unplug();
  poll();
  plugIn();
  poll();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  std::vector<Message> pressed = poll();
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0].kind, MessageKind::RightButtonDown);
}

}  // namespace
}  // namespace torvane::platform
