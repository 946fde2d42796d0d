#pragma once
// The real window: SDL2 video, events, keyboard state and message boxes.

#include "platform/gamepad.h"
#include "platform/menu_keys.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/time_limit.h"
#include "platform/window_place.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct _SDL_GameController;
union SDL_Event;

namespace torvane::platform {

class ImGuiLayer;
class DebugWindow;

// The window an event belongs to; 0 for events of no window.
uint32_t eventWindowId(const SDL_Event& event);
// The virtual key code (message.h) of an SDL key code; 0 for keys the engine does not know.
int virtualKeyOf(int32_t sdlKeycode);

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
  std::optional<WindowPlacement> windowPlacement() const override;
  void setWindowPlacement(const WindowPlacement& placement) override;
  void setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) override;
  void setStandardCursor() override;
  void hidePointerUntilMoved() override;
  std::optional<std::filesystem::path> savePicture(const std::vector<uint8_t>& png, std::string_view baseName,
                                                   std::string& failure) override;

  void pollMessages(MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) override;
  void checkRunEnd() override;
  uint32_t milliseconds() override;
  void sleep(uint32_t milliseconds) override;
  void waitForInput(uint32_t milliseconds) override;
  // Nothing is known ahead, but a Control not yet counting starts to count at a known time.
  std::optional<uint32_t> quietMilliseconds(bool, bool) override;
  bool isKeyHeld(int virtualKey) override;
  bool isControlHeldAlone() override;
  bool isSkipButtonHeld() override;
  GamePoint pointerPosition() override;
  void warpPointer(int x, int y) override;
  MessageBoxAnswer messageBox(std::string_view textUtf8, std::string_view titleUtf8, MessageBoxButtons buttons,
                              MessageBoxIcon icon) override;
  // Drawn with Dear ImGui inside the window, over the last frame; Japanese comes through the
  // input method (SDL text input).
  TextEntryResult textEntry(const TextEntryRequest& request) override;
  // The bar is drawn with Dear ImGui in a strip of its own above the game area.
  void setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) override;
  void activateMenuBar() override;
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
  void setClipboardText(std::string_view utf8) override;
  // speech-dispatcher, reached at the first text.
  Speech& speech() override;
  bool hasWindow() const override { return true; }

 private:
  DeviceAudio audio_;
  void recreateTexture(int width, int height);
  void showPointer();
  // A shown window keeps its place and the game area its size when the menu strip comes or goes.
  void growByStrip(int pixels);
  // Reads where the window's contents are and asks for the place kept as the keeper says.
  void followPlacement();
  // Follows Control's presses for isControlHeldAlone.
  void noteControlShortcut(int virtualKey, bool repeat, uint16_t modifiers);
  // Milliseconds until a held Control counts as the skip key (0: it counts); none when Control
  // is not held or made a shortcut.
  std::optional<uint32_t> controlCountsIn();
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
  // Game controllers: plugged in and out, and their buttons and stick as records.
  void gamepadEvent(const SDL_Event& event, MessageQueue& queue);
  void closeControllers();
  // The last frame letterboxed in window pixels, for drawing dialogs over it.
  void drawFrameUnscaled();
  // A dialog's frame begins: the last frame, and the menu bar as it stands (answering nothing).
  void beginDialogFrame();
  ImGuiLayer& imgui();
  // The strip's height in window coordinates (0 without a menu bar).
  int menuStripHeight() const;
  // The window now: the menu strip and the game picture in it.
  Presentation presentation() const;
  // Draws the menu bar over the renderer's contents; chosen items become pending commands.
  void drawMenuBar();
  // The bar folded for a strip with `room` for headers (window coordinates).
  const std::vector<MenuEntry>& barForRoom(float room);
  // Feeds an event to the menu bar; gives true when the bar takes it (the game must not).
  bool menuTakesEvent(const SDL_Event& event);
  bool menuTakesKey(const SDL_Event& event);
  bool menuTakesPointer(const SDL_Event& event) const;
  // A dialog or message box has the keyboard now: the bar lets go of it.
  void takeKeyboardFromMenu();
  // Whether a key event is the release of a key taken by the bar or a dialog, or makes a press
  // the game's (then false).
  bool isTakenKeyRelease(const SDL_Event& event);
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
  bool pointerHidden_ = false;
  std::optional<WindowPlacement> placementBeforeFullScreen_;
  PlacementKeeper placementKeeper_;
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
  // The bar as the strip shows it: the menus from menusShown_ on folded into "»".
  std::vector<MenuEntry> shownBar_;
  size_t menusShown_ = SIZE_MAX;
  MenuStrip menuStrip_ = MenuStrip::None;
  std::vector<int> chosenCommands_;  // menu items chosen, not yet in the message queue
  bool menuActive_ = false;  // the bar has the keyboard, a menu of it is open or the pointer is on it
  // Frames the bar still draws after its last event: the widgets take a frame or two to settle
  // (a menu opened by a click is sized on its first frame and shown on the next); after that
  // an unchanged bar is not drawn again.
  int menuFramesDue_ = 0;
  static constexpr int kMenuSettleFrames = 3;
  MenuKeyboard menuKeys_;
  TakenKeys takenKeys_;
  std::set<uint8_t> buttonsTaken_;  // mouse buttons pressed on the bar or its menus, until released
  // When Control went down, and whether a letter or digit was pressed with it since.
  std::optional<uint32_t> controlDownAt_;
  bool controlForShortcut_ = false;
  std::unique_ptr<Speech> speech_;
  std::unique_ptr<DebugWindow> debugWindow_;
  GamepadMapper gamepad_;
  std::map<int32_t, _SDL_GameController*> controllers_;  // by joystick instance id
  // Where the pointer is as the engine last saw or put it: where a controller's A clicks. A
  // display server that refuses to move the pointer (Wayland) still has it on the entry that
  // the keys highlighted.
  GamePoint lastPointer_;
};

}  // namespace torvane::platform
