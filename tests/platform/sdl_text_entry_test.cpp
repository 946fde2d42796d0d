// The text-entry dialog of the SDL backend, run in SDL's offscreen "dummy" video driver with
// the player's typing pushed as SDL events.

#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace torvane::platform {
namespace {

using namespace std::chrono_literals;

void pushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

void pushKey(SDL_Keycode key, SDL_Scancode scancode) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }
}

bool queueEmpty() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }

// Waits, a few seconds at most, until the dialog has taken every event pushed so far and drawn
// two frames after them: each marker event is taken only after the frame before it is drawn,
// and the edit box takes the keyboard focus a frame after the dialog first shows.
void waitForTheDialog() {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (int frame = 0; frame < 2; ++frame) {
    SDL_Event marker{};
    marker.type = SDL_USEREVENT;
    SDL_PushEvent(&marker);
    while (!queueEmpty()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the dialog takes no events";
        return;
      }
      std::this_thread::yield();
    }
  }
}

class SdlTextEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform = std::make_unique<SdlPlatform>(TimeLimit());
    platform->createWindow(640, 480);
    platform->showWindow();
    // The first dialog builds the Japanese font; later ones open at once.
    std::thread escape([] {
      waitForTheDialog();
      pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    });
    platform->textEntry({"warm-up", "", "", std::nullopt});
    escape.join();
  }

  // Types after the dialog is up; a dialog still open after a few seconds is cancelled, so a
  // broken dialog fails the test instead of hanging it.
  TextEntryResult enter(const TextEntryRequest& request, const std::function<void()>& typing) {
    std::promise<void> closing;
    std::future<void> closed = closing.get_future();
    std::thread player([&] {
      waitForTheDialog();
      typing();
      if (closed.wait_for(5s) == std::future_status::timeout) pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    });
    TextEntryResult result = platform->textEntry(request);
    closing.set_value();
    player.join();
    return result;
  }

  std::unique_ptr<SdlPlatform> platform;
};

TEST_F(SdlTextEntry, ReturnConfirmsTheTypedText) {
  TextEntryResult result = enter({"文字列入力", "名前は？", "", std::nullopt}, [] {
    pushText("日本");
    pushText("語");
    waitForTheDialog();  // the text is in the edit box before the key comes
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(result.button, TextEntryButton::Ok);
  EXPECT_EQ(result.textUtf8, "日本語");
}

TEST_F(SdlTextEntry, EditBoxStartsWithTheDefaultText) {
  TextEntryResult result = enter({"文字列入力", "名前", "花子", TextEntrySize{200, 80, 120, 14}},
                                 [] { pushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER); });
  EXPECT_EQ(result.button, TextEntryButton::Ok);
  EXPECT_EQ(result.textUtf8, "花子");
}

// The default text is selected when the edit box gets the focus, as in a dialog box.
TEST_F(SdlTextEntry, TypingReplacesTheSelectedDefault) {
  TextEntryResult result = enter({"文字列入力", "名前", "花子", std::nullopt}, [] {
    pushText("桜");
    waitForTheDialog();  // the text is in the edit box before the key comes
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(result.button, TextEntryButton::Ok);
  EXPECT_EQ(result.textUtf8, "桜");
}

TEST_F(SdlTextEntry, EscapeCancelsAndKeepsTheText) {
  TextEntryResult result = enter({"数値入力", "数", "", std::nullopt}, [] {
    pushText("12");
    waitForTheDialog();  // the text is in the edit box before the key comes
    pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(result.button, TextEntryButton::Cancel);
  EXPECT_EQ(result.textUtf8, "12");
}

TEST_F(SdlTextEntry, ReturnWhileTheInputMethodComposesIsTheInputMethods) {
  TextEntryResult result = enter({"文字列入力", "p", "", std::nullopt}, [] {
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::strncpy(editing.edit.text, "にほん", sizeof editing.edit.text - 1);
    SDL_PushEvent(&editing);
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);  // confirms the composition, not the dialog
    pushText("日本");
    waitForTheDialog();  // the text is in the edit box before the key comes
    pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
  });
  EXPECT_EQ(result.button, TextEntryButton::Ok);
  EXPECT_EQ(result.textUtf8, "日本");
}

}  // namespace
}  // namespace torvane::platform
