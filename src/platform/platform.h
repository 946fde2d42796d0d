#pragma once
// The engine's view of the operating system: one window, a message queue, a clock, the
// keyboard and message boxes. Two backends fill it: sdl/ (the real window) and headless/.

#include "base/exit_status.h"
#include "platform/audio.h"
#include "platform/dialogs.h"
#include "platform/message.h"
#include "platform/speech.h"
#include "platform/viewport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::platform {

// Pixels of a frame, inclusive, counted from the top-left corner.
struct FrameArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A bottom-up 24-bit BGR image with 4-byte aligned rows, as the engine's surfaces are laid out.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next in memory (row 0 is the bottom row)
  // The only part that differs from the frame presented before; none: any part may.
  std::optional<FrameArea> changed;
};

// Where the window lies on the desktop and its size, in window coordinates, as it is when not
// full screen.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

enum class MessageBoxButtons { Ok, YesNo, OkCancel };
enum class MessageBoxIcon { None, Information, Question, Warning, Error };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

// Sizes of a text-entry dialog in points (1/72 inch).
struct TextEntrySize {
  int dialogWidth = 0;
  int dialogHeight = 0;
  int editWidth = 0;
  int editHeight = 0;
};

struct TextEntryRequest {
  std::string captionUtf8;
  std::string promptUtf8;
  std::string textUtf8;  // what the edit box holds when the dialog opens
  std::optional<TextEntrySize> size;
};

enum class TextEntryButton { Ok, Cancel };

struct TextEntryResult {
  TextEntryButton button = TextEntryButton::Ok;
  std::string textUtf8;  // what the edit box held when the dialog closed
};

// A letter pressed this soon after Control makes a shortcut of it (Control+C), not the skip key.
inline constexpr uint32_t kShortcutGraceMs = 200;

class Platform {
 public:
  virtual ~Platform() = default;

  // The main window: created hidden, resized for the script's screen size, then shown.
  virtual void createWindow(int width, int height) = 0;
  virtual void resizeWindow(int width, int height) = 0;
  virtual void showWindow() = 0;
  virtual void hideWindow() = 0;
  virtual void setWindowTitle(std::string_view utf8) = 0;
  // Shows the frame in the window (scaled, letterboxed); headless keeps nothing.
  virtual void present(const FrameView& frame) = 0;

  // The windowed size is the game size times this factor; the player may resize the window
  // freely afterwards. Set before the window is created.
  virtual void setWindowScale(int factor) = 0;
  // Full screen covers the desktop with the game scaled and letterboxed; the desktop's own
  // display mode is never changed. Gives false when the display refuses.
  virtual bool setFullScreen(bool on) = 0;
  virtual bool isFullScreen() const = 0;
  // Minimises the window; a full-screen window gives the desktop back first.
  virtual void minimizeWindow() = 0;
  // The window's placement when not full screen (the last one it had before full screen); none
  // without a window or before it was shown.
  virtual std::optional<WindowPlacement> windowPlacement() const = 0;
  // Puts the window there, as far as the desktop allows (a place off every screen is refused and
  // the window stays centred).
  virtual void setWindowPlacement(const WindowPlacement& placement) = 0;

  // The pointer over the window: an image (top row first, RGBA, straight alpha) with the pixel
  // that points, or the standard arrow.
  virtual void setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) = 0;
  virtual void setStandardCursor() = 0;
  // Hides the pointer over the window until it moves again: any motion the backend sees, over
  // the menu bar too, brings it back, as does leaving full screen.
  virtual void hidePointerUntilMoved() = 0;

  // A picture the player asked for (PNG bytes), written into the user's pictures folder under a
  // new name beginning with `baseName` (no file there is replaced). Gives the path written, or
  // nothing with `failure` set ("cannot write PATH: REASON").
  virtual std::optional<std::filesystem::path> savePicture(const std::vector<uint8_t>& png, std::string_view baseName,
                                                           std::string& failure) = 0;

  // Appends the input that is due to the queue. `playerWaiting` is true while the engine waits
  // for the player (a click wait, a choice, a message box, ...); `waitEndsByItself` when that
  // wait also ends on its own (a time-out), so that no more input is no dead end.
  virtual void pollMessages(MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) = 0;

  // Ends the run (ProgramExit) when it must end whatever the script does: a stop signal came or
  // the time limit has passed. Cheap enough for the executor to call between statements.
  virtual void checkRunEnd() = 0;

  // A 32-bit millisecond counter and a sleep; both virtual in headless mode.
  virtual uint32_t milliseconds() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
  // As sleep, but the window's wait ends as soon as an event arrives.
  virtual void waitForInput(uint32_t milliseconds) = 0;
  // How many milliseconds from now the backend surely brings nothing to pollMessages (with the
  // same arguments), does not end the run and leaves isControlHeldAlone as it is; none when it
  // cannot tell, the window's case, whose waitForInput wakes on input instead.
  virtual std::optional<uint32_t> quietMilliseconds(bool playerWaiting, bool waitEndsByItself) = 0;

  // Whether a key (virtual key code of message.h) is held while the window has the focus.
  virtual bool isKeyHeld(int virtualKey) = 0;
  // Whether Control is held for its own sake (the skip key), not as the modifier of a shortcut:
  // false once a letter or digit was pressed with it, until it is released. The window cannot
  // know whether a letter follows, so Control counts there only after kShortcutGraceMs;
  // headless input tells by its next line.
  virtual bool isControlHeldAlone() = 0;
  // Whether a game controller's skip button is held while the window has the focus.
  virtual bool isSkipButtonHeld() = 0;
  // Where the pointer is now, in game pixels (clamped to the game area).
  virtual GamePoint pointerPosition() = 0;
  // Puts the pointer on a game pixel (mapped through the window's scaling); headless moves the
  // virtual pointer.
  virtual void warpPointer(int x, int y) = 0;

  // A modal message box; texts in UTF-8.
  virtual MessageBoxAnswer messageBox(std::string_view textUtf8, std::string_view titleUtf8,
                                      MessageBoxButtons buttons, MessageBoxIcon icon) = 0;

  // A modal text-entry dialog (prompt, edit box, OK). It closes on OK or Return and on Cancel
  // (Escape or the close box); checking the text is the caller's business.
  virtual TextEntryResult textEntry(const TextEntryRequest& request) = 0;

  // While a text field of the game has the keyboard: typed text arrives as Char messages, and
  // the input method puts its candidates near the field (a rectangle in game pixels).
  virtual void beginTextField(int left, int top, int width, int height) = 0;
  virtual void endTextField() = 0;

  // Sound output: from now on the backend pulls the source's frames (virtual time as it passes,
  // or the device once the source first wants output) and runs its worker turns (headless every
  // kWorkerPeriodMs; in the window when the source has work or wakes the worker), until stopAudio.
  virtual void startAudio(AudioSource& source) = 0;
  virtual void stopAudio() = 0;

  // The menu bar in its strip above the game area; choosing an item posts its command id.
  virtual void setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) = 0;
  // The bar takes the keyboard with its first menu highlighted, as a native bar does on F10 or a
  // lone Alt; nothing while the strip does not show the bar.
  virtual void activateMenuBar() = 0;
  // Modal dialogs drawn in the window.
  virtual SliderDialogResult sliderDialog(const SliderDialogRequest& request) = 0;
  virtual ListDialogResult listDialog(const ListDialogRequest& request) = 0;

  // The debug window: a window of its own with the log and the step-execution check box, put
  // at the main window's left edge, `belowTop` pixels below its top edge. Its close box closes
  // it; the engine asks whether it is still open.
  virtual void openDebugWindow(int belowTop) = 0;
  virtual bool debugWindowOpen() = 0;
  virtual void setDebugLog(std::string_view utf8) = 0;
  virtual bool debugStepChecked() = 0;

  // Puts UTF-8 text on the system clipboard; headless keeps it for tests.
  virtual void setClipboardText(std::string_view utf8) = 0;
  // Self-voicing's speech; headless keeps what would be spoken.
  virtual Speech& speech() = 0;

  // Whether this backend shows a window (false for headless).
  virtual bool hasWindow() const = 0;
};

}  // namespace torvane::platform
