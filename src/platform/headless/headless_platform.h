#pragma once
// No window, no sound device: a frame kept in memory, a virtual clock that every sleep advances
// at once, and input read from an input script.

#include "platform/headless/input_script.h"
#include "platform/platform.h"
#include "platform/time_limit.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace torvane::platform {

// What self-voicing would have spoken, in order.
class RecordedSpeech : public Speech {
 public:
  void say(std::string_view utf8) override { utterances.emplace_back(utf8); }
  void silence() override { ++silences; }

  std::vector<std::string> utterances;
  int silences = 0;
};

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(std::vector<InputEvent> input, TimeLimit timeLimit);

  void createWindow(int width, int height) override;
  void resizeWindow(int width, int height) override;
  void showWindow() override { minimized_ = false; }
  void hideWindow() override {}
  void setWindowTitle(std::string_view utf8) override { title_ = std::string(utf8); }
  void present(const FrameView&) override {}
  void setWindowScale(int factor) override { windowScale_ = factor; }
  bool setFullScreen(bool on) override;
  bool isFullScreen() const override { return fullScreen_; }
  void minimizeWindow() override;
  // Kept as given, for the run's end to write back.
  std::optional<WindowPlacement> windowPlacement() const override { return placement_; }
  void setWindowPlacement(const WindowPlacement& placement) override { placement_ = placement; }
  void setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) override;
  void setStandardCursor() override { cursor_ = {}; }
  // Until the input next moves the pointer (or clicks) or full screen ends.
  void hidePointerUntilMoved() override { pointerHidden_ = true; }
  // Written as in the window, and remembered.
  std::optional<std::filesystem::path> savePicture(const std::vector<uint8_t>& png, std::string_view baseName,
                                                   std::string& failure) override;

  void pollMessages(MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) override;
  void pollMessages(MessageQueue& queue, bool playerWaiting) { pollMessages(queue, playerWaiting, false); }
  // Virtual time ends the run at the limit, and real time at the same number of milliseconds.
  void checkRunEnd() override;
  uint32_t milliseconds() override { return static_cast<uint32_t>(now_); }
  void sleep(uint32_t milliseconds) override;
  void waitForInput(uint32_t milliseconds) override { sleep(milliseconds); }
  std::optional<uint32_t> quietMilliseconds(bool playerWaiting, bool waitEndsByItself) override;
  bool isKeyHeld(int virtualKey) override { return heldKeys_.count(virtualKey) != 0; }
  // Control pressed with a letter or digit as the next input line (due within
  // kShortcutGraceMs, or a `wait` line while the player is waited for) is a shortcut's.
  bool isControlHeldAlone() override { return isKeyHeld(key::Control) && !controlForShortcut_; }
  bool isSkipButtonHeld() override { return false; }
  // Where the last mouse event of the input left the pointer.
  GamePoint pointerPosition() override { return pointer_; }
  void warpPointer(int x, int y) override { pointer_ = {x, y}; }
  MessageBoxAnswer messageBox(std::string_view textUtf8, std::string_view titleUtf8, MessageBoxButtons buttons,
                              MessageBoxIcon icon) override;
  // Confirms the text of the next `type` input line.
  TextEntryResult textEntry(const TextEntryRequest& request) override;
  void beginTextField(int, int, int, int) override { textFieldActive_ = true; }
  void endTextField() override { textFieldActive_ = false; }
  // The sounds advance on the virtual clock; the worker's turns fall on its 10 ms marks.
  void startAudio(AudioSource& source) override;
  void stopAudio() override { audioSource_ = nullptr; }
  // A song that lasts as long as its file on the virtual clock.

  // While set, the mixed output is appended here (interleaved stereo), for tests and benchmarks.
  void captureAudio(std::vector<int16_t>* buffer) { capture_ = buffer; }
  // Moves the virtual clock on by `milliseconds` (what a sleep does).
  void advanceClock(uint64_t milliseconds);

  void setMenuBar(const std::vector<MenuEntry>& items, MenuStrip strip) override {
    menuBar_ = items;
    menuStrip_ = strip;
  }
  // No bar is drawn: the request is counted.
  void activateMenuBar() override {
    if (menuStrip_ == MenuStrip::Shown) ++menuActivations_;
  }
  // Answered like a message box: `answer ok` keeps the positions, `answer cancel` abandons
  // them, `type N ...` moves the sliders to those positions and closes; none of these: ok.
  SliderDialogResult sliderDialog(const SliderDialogRequest& request) override;
  // `answer ok|cancel`, or `type ENTRY` to choose that entry and confirm; none of these: ok.
  ListDialogResult listDialog(const ListDialogRequest& request) override;
  void openDebugWindow(int) override { debugWindowOpen_ = true; }
  bool debugWindowOpen() override { return debugWindowOpen_; }
  void setDebugLog(std::string_view utf8) override { debugLog_ = std::string(utf8); }
  bool debugStepChecked() override { return debugStepChecked_; }
  void setClipboardText(std::string_view utf8) override { clipboard_ = std::string(utf8); }
  Speech& speech() override { return speech_; }
  bool hasWindow() const override { return false; }

  // The last text put on the clipboard.
  const std::string& clipboardText() const { return clipboard_; }
  const RecordedSpeech& spokenTexts() const { return speech_; }

  // What the debug window's log shows; its check box, as the player would tick it.
  const std::string& debugLog() const { return debugLog_; }
  void setDebugStepChecked(bool checked) { debugStepChecked_ = checked; }

  // Takes the next event if it is a `type` for a text-entry dialog; the run ends (input
  // exhausted) when the player is expected to type and the script says otherwise.
  std::string takeTypedText();

  const std::string& windowTitle() const { return title_; }
  int windowWidth() const { return width_; }
  int windowHeight() const { return height_; }
  int windowScale() const { return windowScale_; }
  bool minimized() const { return minimized_; }
  // The pointer image in use; empty pixels for the standard arrow.
  struct Cursor {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> rgba;
  };
  const Cursor& cursor() const { return cursor_; }
  const std::vector<MenuEntry>& menuBar() const { return menuBar_; }
  bool pointerHidden() const { return pointerHidden_; }
  // Every picture savePicture wrote, in order.
  const std::vector<std::filesystem::path>& savedPictures() const { return savedPictures_; }
  MenuStrip menuStrip() const { return menuStrip_; }
  int menuActivations() const { return menuActivations_; }

 private:
  bool isDue(const InputEvent& event, bool playerWaiting) const;
  void deliver(const InputEvent& event, MessageQueue& queue);
  // Whether the input line after the front one presses a letter or digit as Control's shortcut.
  bool shortcutFollows() const;
  // Moves the virtual clock to the moment the front event is due (for answers and typed text).
  void advanceToFrontEvent();
  // Moves the clock to `time`, rendering the sound up to it.
  void setClock(uint64_t time);
  void renderAudioTo(uint64_t time);

  AudioSource* audioSource_ = nullptr;
  uint64_t audioClock_ = 0;        // the sound is rendered up to here
  uint64_t nextWorkerTurn_ = 0;
  std::vector<int16_t>* capture_ = nullptr;
  // Takes the front event when it answers a dialog (`answer ok|cancel` or `type`).
  std::optional<InputEvent> takeDialogAnswer();

  bool textFieldActive_ = false;  // `type` lines become characters and Return
  std::deque<InputEvent> input_;
  TimeLimit timeLimit_;
  uint64_t now_ = 0;
  uint64_t lastDelivery_ = 0;
  std::set<int> heldKeys_;
  bool controlForShortcut_ = false;
  bool deliveringToPlayer_ = false;  // the poll delivers while the player is waited for
  std::string clipboard_;
  RecordedSpeech speech_;
  GamePoint pointer_;
  // A `key` action presses now and releases at the first poll after time has moved on, so that a
  // wait that polls the key's state in the turn it arrived sees it held.
  int pendingKeyRelease_ = 0;
  uint64_t keyPressedAt_ = 0;
  std::string title_;
  int width_ = 0;
  int height_ = 0;
  int windowScale_ = 1;
  bool fullScreen_ = false;
  bool minimized_ = false;
  Cursor cursor_;
  bool pointerHidden_ = false;
  std::optional<WindowPlacement> placement_;
  std::vector<std::filesystem::path> savedPictures_;
  std::vector<MenuEntry> menuBar_;
  MenuStrip menuStrip_ = MenuStrip::None;
  int menuActivations_ = 0;
  bool debugWindowOpen_ = false;
  bool debugStepChecked_ = false;
  std::string debugLog_;
};

}  // namespace torvane::platform
