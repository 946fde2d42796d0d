#pragma once
// The real window: SDL2 video, events, keyboard state and message boxes.

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/time_limit.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace torvane::platform {

class ImGuiLayer;
class DebugWindow;

// The window an event belongs to; 0 for events of no window.
uint32_t eventWindowId(const SDL_Event& event);

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(TimeLimit timeLimit);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void createWindow(int width, int height) override;
  void resizeWindow(int width, int height) override;
  void showWindow() override;
  void hideWindow() override;
  void setWindowTitle(std::string_view utf8) override;
  void present(const FrameView& frame) override;
  void setWindowScale(int factor) override { windowScale_ = factor; }
  bool setFullScreen(bool on) override;
  bool isFullScreen() const override;
  void minimizeWindow() override;
  void setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) override;
  void setStandardCursor() override;

  void pollMessages(MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) override;
  void checkRunEnd() override;
  uint32_t milliseconds() override;
  void sleep(uint32_t milliseconds) override;
  void waitForInput(uint32_t milliseconds) override;
  std::optional<uint32_t> quietMilliseconds(bool, bool) override { return std::nullopt; }
  bool isKeyHeld(int virtualKey) override;
  GamePoint pointerPosition() override;
  void warpPointer(int x, int y) override;
  MessageBoxAnswer messageBox(std::string_view textUtf8, std::string_view titleUtf8, MessageBoxButtons buttons,
                              MessageBoxIcon icon) override;
  // Drawn with Dear ImGui inside the window, over the last frame; Japanese comes through the
  // input method (SDL text input).
  TextEntryResult textEntry(const TextEntryRequest& request) override;
  // The bar is drawn with Dear ImGui in a strip of its own above the game area.
  void setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) override;
  SliderDialogResult sliderDialog(const SliderDialogRequest& request) override;
  ListDialogResult listDialog(const ListDialogRequest& request) override;
  void openDebugWindow(int belowTop) override;
  bool debugWindowOpen() override { return debugWindow_ != nullptr; }
  void setDebugLog(std::string_view utf8) override;
  bool debugStepChecked() override;
  void beginTextField(int left, int top, int width, int height) override;
  void endTextField() override;
  void startAudio(AudioSource& source) override;
  void stopAudio() override { audio_.stop(); }
  std::unique_ptr<MidiSong> loadMidi(std::vector<uint8_t> bytes, std::string& reason) override {
    audio_.openDevice();
    return loadDeviceMidiSong(std::move(bytes), reason);
  }
  bool hasWindow() const override { return true; }

 private:
  DeviceAudio audio_;
  void recreateTexture(int width, int height);
  void redrawLastFrame();
  // Puts the last uploaded frame on the display unless one was shown less than
  // kPresentInterval ms ago; the pumps and sleeps that follow every present catch up.
  void showPendingFrame();
  // Copies only the part of the last frame that changed since the last display; false when the
  // whole window must be drawn again instead.
  bool redrawChangedArea();
  // The windowed size for the game size: the scale factor, reduced until it fits the desktop.
  void sizeWindowForGame(int width, int height);
  // A mouse position in window coordinates, as a game pixel.
  void mapToGame(int windowX, int windowY, Message& message) const;
  // The last frame letterboxed in window pixels, for drawing dialogs over it.
  void drawFrameUnscaled();
  ImGuiLayer& imgui();
  // The strip's height in window pixels (0 without a menu bar).
  int menuStripPixels() const;
  // Where the game picture sits in an area of this size (the window or the renderer output),
  // below the menu strip.
  Viewport gameViewport(int width, int height) const;
  // Draws the menu bar over the renderer's contents; chosen items become pending commands.
  void drawMenuBar();
  // Feeds an event to the menu bar; gives true when the bar takes it (the game must not).
  bool menuTakesEvent(const SDL_Event& event);
  // Runs a modal dialog: `body` draws its widgets each frame (inside an ImGui window that
  // `begin` opened) and gives true once the dialog is done.
  template <typename Body>
  void runModal(const Body& body);

  TimeLimit timeLimit_;
  uint64_t startNanoseconds_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;  // the game's own pointer, if any
  int gameWidth_ = 0;
  int gameHeight_ = 0;
  int windowScale_ = 1;
  bool shown_ = false;
  bool warnedAboutScale_ = false;
  std::unique_ptr<ImGuiLayer> imgui_;
  int dialogSerial_ = 0;
  static constexpr uint32_t kPresentInterval = 8;
  // The longest a wait blocks at once, so that a stop signal is seen soon.
  static constexpr uint32_t kLongestWait = 250;
  uint32_t lastPresent_ = 0;
  bool framePending_ = false;
  bool softwareRenderer_ = false;
  // What the frames uploaded since the last display changed, unless they changed it all.
  FrameArea pendingArea_;
  bool wholeFramePending_ = true;
  bool textFieldActive_ = false;
  bool composing_ = false;  // the input method holds text not yet confirmed
  std::vector<MenuEntry> menuItems_;
  MenuStrip menuStrip_ = MenuStrip::None;
  std::vector<int> chosenCommands_;  // menu items chosen, not yet in the message queue
  bool menuActive_ = false;
  std::unique_ptr<DebugWindow> debugWindow_;          // a popup of the bar is open or the pointer is on the bar
};

}  // namespace torvane::platform
