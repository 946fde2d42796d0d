/*
 * Plays a scripted list of input events against a simulated clock, with no real window or waiting.
 * Time moves only when the engine sleeps or a dialog waits out an event's delay, and each move
 * first renders the audio up to the new time, then checks whether the run must end. Polling takes
 * due events from the front of input_ and turns them into messages, while boxes and dialogs take
 * their answers from the same front, so the order of the script decides who gets what. Delays
 * count from lastDelivery_, which both paths update. Running out of input while the player is
 * waited for ends the run.
 */
#include "platform/headless/headless_platform.h"

#include "base/cp932.h"
#include "base/exit_status.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/stop_signals.h"
#include "platform/user_config.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace torvane::platform {
namespace {

using Action = InputEvent::Action;

// Keeps a scripted answer from being given to a box that lacks that button, such as Cancel to a
// Yes/No box.
bool answerFits(MessageBoxAnswer answer, MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return answer == MessageBoxAnswer::Ok;
    case MessageBoxButtons::YesNo: return answer == MessageBoxAnswer::Yes || answer == MessageBoxAnswer::No;
    case MessageBoxButtons::OkCancel: return answer == MessageBoxAnswer::Ok || answer == MessageBoxAnswer::Cancel;
  }
  return false;
}

MessageBoxAnswer defaultAnswer(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

const char* answerName(MessageBoxAnswer answer) {
  switch (answer) {
    case MessageBoxAnswer::Ok: return "ok";
    case MessageBoxAnswer::Cancel: return "cancel";
    case MessageBoxAnswer::Yes: return "yes";
    case MessageBoxAnswer::No: return "no";
  }
  return "";
}

// Ends the run by exception, so callers need no return value after it.
[[noreturn]] void inputExhausted() { throw base::ProgramExit{base::ExitStatus::InputExhausted}; }

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::vector<InputEvent> input, TimeLimit timeLimit)
    : input_(input.begin(), input.end()), timeLimit_(timeLimit) {}

void HeadlessPlatform::createWindow(int width, int height) {
  width_ = width;
  height_ = height;
}

void HeadlessPlatform::resizeWindow(int width, int height) {
  width_ = width;
  height_ = height;
}

bool HeadlessPlatform::setFullScreen(bool on) {
  fullScreen_ = on;
  // Leaving full screen also brings a hidden pointer back.
  if (!on) pointerHidden_ = false;
  return true;
}

std::optional<std::filesystem::path> HeadlessPlatform::savePicture(const std::vector<uint8_t>& png,
                                                                   std::string_view baseName, std::string& failure) {
  std::optional<std::filesystem::path> path = writeNewPicture(png, baseName, failure);
  // Only pictures that were really written are remembered; on failure the caller gets the empty
  // path and the reason.
  if (path) savedPictures_.push_back(*path);
  return path;
}

void HeadlessPlatform::minimizeWindow() {
  fullScreen_ = false;
  minimized_ = true;
}

void HeadlessPlatform::setCursorImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) {
  // Copies the pixels, four bytes each, so the caller's buffer need not outlive the call. The cast
  // comes first so that the product is computed in size_t and not in int.
  cursor_ = {width, height, hotX, hotY, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4)};
}

void HeadlessPlatform::sleep(uint32_t milliseconds) { advanceClock(milliseconds); }

// The clock and its audio are brought up to date before the checks, so sound up to the new time is
// already rendered if a check ends the run.
void HeadlessPlatform::advanceClock(uint64_t milliseconds) {
  setClock(now_ + milliseconds);
  checkRunEnd();
}

void HeadlessPlatform::checkRunEnd() {
  checkStopSignal();
  timeLimit_.check(now_);
  timeLimit_.checkRealTime();
}

void HeadlessPlatform::setClock(uint64_t time) {
  // Rendering comes before the new time is stored, so now_ still holds the old time while the
  // audio source runs.
  renderAudioTo(time);
  now_ = time;
}

namespace {

// Slices take their length as the difference of two absolute positions, so rounding never adds up.
// At a rate of 44100, for instance, ten slices of 1 ms give 441 frames in all, where rounding each
// to 44 would give 440.
uint64_t frameAt(uint64_t milliseconds) { return milliseconds * kAudioRate / 1000; }

}  // namespace

void HeadlessPlatform::startAudio(AudioSource& source) {
  audioSource_ = &source;
  // Audio starts at the current time: what passed before the source was set is not rendered
  // afterwards.
  audioClock_ = now_;
  nextWorkerTurn_ = now_ + kWorkerPeriodMs;
}

// Renders from audioClock_ to the given time in slices that end at each worker turn, so a long
// sleep gives the source the same alternation of rendering and turns as many short ones. A time
// not ahead of audioClock_ renders nothing.
void HeadlessPlatform::renderAudioTo(uint64_t time) {
  std::vector<int16_t> block;
  while (audioSource_ && audioClock_ < time) {
    uint64_t sliceEnd = std::min(time, nextWorkerTurn_);
    int frames = static_cast<int>(frameAt(sliceEnd) - frameAt(audioClock_));
    if (capture_) {
      // Two samples a frame, zeroed first, so that whatever the source leaves unwritten is
      // captured as silence.
      block.assign(static_cast<size_t>(frames) * 2, 0);
      audioSource_->render(block.data(), frames);
      capture_->insert(capture_->end(), block.begin(), block.end());
    } else {
      audioSource_->render(nullptr, frames);
    }
    audioClock_ = sliceEnd;
    if (sliceEnd == nextWorkerTurn_) {
      nextWorkerTurn_ += kWorkerPeriodMs;
      // The source is tested again here and in the loop condition, so if it is cleared during a
      // callback it gets no further calls.
      if (audioSource_) audioSource_->workerTurn(static_cast<uint32_t>(sliceEnd));
    }
  }
}

// A `wait` event ignores the clock and is due as soon as the player is waited for; the others are
// due once their delay has passed since the last delivery, whether or not anyone waits.
bool HeadlessPlatform::isDue(const InputEvent& event, bool playerWaiting) const {
  if (event.timing == InputEvent::Timing::Wait) return playerWaiting;
  return now_ >= lastDelivery_ + event.delay;
}

void HeadlessPlatform::pollMessages(MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) {
  checkRunEnd();
  if (pendingKeyRelease_) {
    // A key stays down for at least one tick of the clock: polls in the same millisecond as the
    // press deliver nothing, and the release has a later poll to itself. Until then no further
    // event is taken.
    if (now_ == keyPressedAt_) return;
    // Erased before withAlt is read, so the release of Alt itself does not count as made with Alt
    // held.
    heldKeys_.erase(pendingKeyRelease_);
    Message release;
    release.kind = MessageKind::KeyUp;
    release.virtualKey = pendingKeyRelease_;
    release.withAlt = heldKeys_.count(key::Alt) != 0;
    queue.push_back(release);
    pendingKeyRelease_ = 0;
    return;
  }
  bool delivered = false;
  // A `wait` line answers a wait that has taken in what came before it; until then the
  // engine is still busy with the earlier input.
  const bool inputPending = std::any_of(queue.begin(), queue.end(),
                                        [](const Message& message) { return message.kind != MessageKind::Timer; });
  // Kept in a member because shortcutFollows needs the same answer while the event is being
  // delivered.
  deliveringToPlayer_ = playerWaiting && !inputPending;
  // While the engine is not waiting, one poll can deliver several events: each delivery resets
  // lastDelivery_ to now_, so a following event with delay 0 is due at once and one with delay 50
  // waits 50 ms more.
  while (!input_.empty() && isDue(input_.front(), deliveringToPlayer_)) {
    // Answers and typed text belong to the next box or dialog; they hold back what follows.
    const bool typedIntoField = input_.front().action == Action::Type && textFieldActive_;
    if (!typedIntoField && (input_.front().action == Action::Answer || input_.front().action == Action::Type)) {
      // Messages not yet handled (a menu command, the close box) may still open the box.
      if (!playerWaiting || inputPending) break;
      std::fprintf(stderr, "headless input line %d: the engine waits for the player, not for a box or dialog\n",
                   input_.front().line);
      inputExhausted();
    }
    // The event must stay at the front until deliver returns: deliver holds a reference to it, and
    // shortcutFollows finds the next event at index 1.
    deliver(input_.front(), queue);
    input_.pop_front();
    lastDelivery_ = now_;
    delivered = true;
    // The rest of the script waits until the key just pressed has been released.
    if (pendingKeyRelease_) break;
    // One event a poll while the player is waited for, so that each `wait` line meets a wait.
    if (playerWaiting) break;
  }
  // The run ends only when nothing can end the wait any more: no event came in this poll, the
  // script is empty, no message is left to handle and the wait has no end of its own.
  if (playerWaiting && !waitEndsByItself && !delivered && input_.empty() && queue.empty()) inputExhausted();
}

// Tells how far the clock can move before this platform has something to do. The candidates are
// absolute times, turned into a distance at the end: with now_ 4000, a limit of 10000 and an event
// due at 5000, the result is 1000. Nothing is returned when no limit, release or event sets a
// time.
std::optional<uint32_t> HeadlessPlatform::quietMilliseconds(bool playerWaiting, bool waitEndsByItself) {
  uint64_t quietUntil = UINT64_MAX;
  if (const std::optional<uint32_t> limit = timeLimit_.limit()) quietUntil = *limit;
  // A key pressed at 500 can be released from 501 on, so at 500 this allows one millisecond and
  // later none.
  if (pendingKeyRelease_) quietUntil = std::max(now_, keyPressedAt_ + 1);
  if (input_.empty()) {
    // The next poll ends the run for want of input.
    if (playerWaiting && !waitEndsByItself) quietUntil = now_;
  } else if (input_.front().timing == InputEvent::Timing::Wait) {
    // A `wait` event sets no time of its own while the player is not waited for, as only the
    // engine's next wait makes it due.
    if (playerWaiting) quietUntil = now_;
  } else {
    quietUntil = std::min(quietUntil, lastDelivery_ + input_.front().delay);
  }
  if (quietUntil == UINT64_MAX) return std::nullopt;
  // A time already passed gives 0; the unsigned subtraction would wrap to a huge number.
  return static_cast<uint32_t>(std::min<uint64_t>(quietUntil > now_ ? quietUntil - now_ : 0, UINT32_MAX));
}

namespace {
bool isLetterOrDigit(int virtualKey) {
  return (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
}
}  // namespace

// Looks past the event being delivered, still at index 0, to see whether a letter or digit is
// pressed next, soon enough to belong to a Control press. A following `wait` event has no delay to
// compare, so it counts if this delivery itself answers a waiting player.
bool HeadlessPlatform::shortcutFollows() const {
  if (input_.size() < 2) return false;
  const InputEvent& next = input_[1];
  if (next.action != Action::Key && next.action != Action::KeyDown) return false;
  if (!isLetterOrDigit(next.virtualKey)) return false;
  return next.timing == InputEvent::Timing::Wait ? deliveringToPlayer_ : next.delay <= kShortcutGraceMs;
}

void HeadlessPlatform::deliver(const InputEvent& event, MessageQueue& queue) {
  auto mouse = [&](MessageKind kind) {
    Message message;
    message.kind = kind;
    message.x = event.x;
    message.y = event.y;
    queue.push_back(message);
    pointer_ = {event.x, event.y};
    pointerHidden_ = false;
  };
  // Held Alt makes a key a system key, which types no character.
  const bool withAlt = heldKeys_.count(key::Alt) != 0 && event.virtualKey != key::Alt;
  auto keyMessage = [&](MessageKind kind) {
    Message message;
    message.kind = kind;
    message.virtualKey = event.virtualKey;
    message.withAlt = withAlt;
    queue.push_back(message);
  };
  // With Control held a key types no printable character, as in the window.
  const bool withControl = heldKeys_.count(key::Control) != 0 && event.virtualKey != key::Control;
  // Control suppresses only codes from 0x20 up: with it held, a letter gives no character message,
  // while Return still gives its 0x0D.
  const bool types = event.character && !withAlt && !(withControl && event.character >= 0x20);
  if (event.action == Action::Key || event.action == Action::KeyDown) {
    // Pressing Control settles the flag by looking ahead. A letter or digit that arrives while
    // Control is held sets it even if the look ahead said no, for instance because the delay was
    // too long.
    if (event.virtualKey == key::Control) controlForShortcut_ = shortcutFollows();
    else if (withControl && isLetterOrDigit(event.virtualKey)) controlForShortcut_ = true;
  }
  auto character = [&](uint32_t code) {
    Message message;
    message.kind = MessageKind::Char;
    message.character = code;
    queue.push_back(message);
  };
  switch (event.action) {
    case Action::Click:
      // A real pointer gets there before it clicks.
      if (pointer_.x != event.x || pointer_.y != event.y) mouse(MessageKind::MouseMove);
      mouse(MessageKind::LeftButtonDown);
      mouse(MessageKind::LeftButtonUp);
      break;
    case Action::RightClick:
      mouse(MessageKind::RightButtonDown);
      mouse(MessageKind::RightButtonUp);
      break;
    case Action::Move:
      mouse(MessageKind::MouseMove);
      break;
    case Action::Wheel: {
      Message message;
      message.kind = MessageKind::MouseWheel;
      message.wheelDelta = event.wheelDelta;
      queue.push_back(message);
      break;
    }
    // Only the press is sent here. pendingKeyRelease_ leaves the key-up to a later poll, so the
    // engine can find the key held in between; KeyDown instead holds it until the script's own
    // KeyUp.
    case Action::Key:
      heldKeys_.insert(event.virtualKey);
      keyMessage(MessageKind::KeyDown);
      if (types) character(event.character);
      pendingKeyRelease_ = event.virtualKey;
      keyPressedAt_ = now_;
      break;
    case Action::KeyDown:
      heldKeys_.insert(event.virtualKey);
      keyMessage(MessageKind::KeyDown);
      if (types) character(event.character);
      break;
    case Action::KeyUp:
      heldKeys_.erase(event.virtualKey);
      keyMessage(MessageKind::KeyUp);
      break;
    case Action::Char:
      character(event.character);
      break;
    case Action::Menu: {
      Message message;
      message.kind = MessageKind::Command;
      message.commandId = event.commandId;
      queue.push_back(message);
      break;
    }
    case Action::Close: {
      Message message;
      message.kind = MessageKind::Close;
      queue.push_back(message);
      break;
    }
    case Action::FocusOut:
    case Action::FocusIn: {
      Message message;
      message.kind = event.action == Action::FocusOut ? MessageKind::FocusLost : MessageKind::FocusGained;
      queue.push_back(message);
      break;
    }
    case Action::Type: {
      // Only a text field takes typed text from the queue; dialogs take it themselves.
      pushTypedCharacters(base::utf8ToScript(event.text), queue);
      // Return follows the text as key-down, character and key-up in one delivery, without
      // entering heldKeys_.
      Message confirm;
      confirm.kind = MessageKind::KeyDown;
      confirm.virtualKey = key::Return;
      queue.push_back(confirm);
      character(0x0D);
      confirm.kind = MessageKind::KeyUp;
      queue.push_back(confirm);
      break;
    }
    // Gives no messages: pollMessages holds answers back for messageBox and the dialogs, which
    // take them from the queue themselves.
    case Action::Answer:
      break;
  }
}

// Lets a box or dialog wait out the delay of the event it is about to take, since no polls run
// meanwhile. With the last delivery at 1000, a delay of 500 and now_ at 1200, the clock moves to
// 1500; at 1700 it stays. input_ must not be empty, and the checks may end the run here.
void HeadlessPlatform::advanceToFrontEvent() {
  const InputEvent& event = input_.front();
  if (event.timing == InputEvent::Timing::After && now_ < lastDelivery_ + event.delay) {
    setClock(lastDelivery_ + event.delay);
    checkRunEnd();
  }
  lastDelivery_ = now_;
}

MessageBoxAnswer HeadlessPlatform::messageBox(std::string_view textUtf8, std::string_view titleUtf8,
                                              MessageBoxButtons buttons, MessageBoxIcon) {
  MessageBoxAnswer answer = defaultAnswer(buttons);
  // An answer that does not fit the buttons stays in the queue for a later box, and this one gets
  // its default: Yes for Yes/No, otherwise Ok.
  if (!input_.empty() && input_.front().action == Action::Answer && answerFits(input_.front().answer, buttons)) {
    advanceToFrontEvent();
    answer = input_.front().answer;
    input_.pop_front();
  }
  std::fprintf(stderr, "[message box] %.*s: %.*s -> %s\n", static_cast<int>(titleUtf8.size()), titleUtf8.data(),
               static_cast<int>(textUtf8.size()), textUtf8.data(), answerName(answer));
  return answer;
}

TextEntryResult HeadlessPlatform::textEntry(const TextEntryRequest& request) {
  // `answer` closes the dialog with its button, leaving the text as it stands.
  if (!input_.empty() && input_.front().action == Action::Answer) {
    // Yes and No are not taken here; with one of them in front, takeTypedText below ends the run.
    std::optional<InputEvent> answer = takeDialogAnswer();
    if (answer) {
      bool cancel = answer->answer == MessageBoxAnswer::Cancel;
      std::fprintf(stderr, "[input dialog] %s: %s -> %s\n", request.captionUtf8.c_str(), request.promptUtf8.c_str(),
                   cancel ? "cancel" : "ok");
      return {cancel ? TextEntryButton::Cancel : TextEntryButton::Ok, request.textUtf8};
    }
  }
  std::string text = takeTypedText();
  std::fprintf(stderr, "[input dialog] %s: %s -> %s\n", request.captionUtf8.c_str(), request.promptUtf8.c_str(),
               text.c_str());
  return {TextEntryButton::Ok, text};
}

// Takes the front event if it is typed text or an Ok or Cancel answer. Otherwise it returns
// nothing and leaves both script and clock alone, so the caller falls back on its own default.
std::optional<InputEvent> HeadlessPlatform::takeDialogAnswer() {
  if (input_.empty()) return std::nullopt;
  const InputEvent& front = input_.front();
  bool answers = front.action == Action::Type ||
                 (front.action == Action::Answer &&
                  (front.answer == MessageBoxAnswer::Ok || front.answer == MessageBoxAnswer::Cancel));
  if (!answers) return std::nullopt;
  advanceToFrontEvent();
  // Copied out because pop_front destroys the event that front refers to.
  InputEvent taken = input_.front();
  input_.pop_front();
  return taken;
}

SliderDialogResult HeadlessPlatform::sliderDialog(const SliderDialogRequest& request) {
  SliderDialogResult result;
  for (const SliderControl& slider : request.sliders) result.positions.push_back(slider.position);
  std::optional<InputEvent> answer = takeDialogAnswer();
  if (answer && answer->action == Action::Type) {
    // Typed text is a list of numbers in slider order. For two sliders from 0 to 100, "300 40"
    // gives 100 and 40. A disabled slider uses up its number but keeps its position, and the first
    // missing or unreadable number leaves the remaining sliders as they were.
    std::istringstream numbers(answer->text);
    for (size_t i = 0; i < request.sliders.size(); ++i) {
      long long position = 0;
      if (!(numbers >> position)) break;
      const SliderControl& slider = request.sliders[i];
      if (slider.enabled) result.positions[i] = static_cast<int>(std::clamp<long long>(position, slider.minimum, slider.maximum));
    }
    if (request.moved) request.moved(result.positions);
  }
  // With no answer in the script the dialog counts as confirmed with its positions unchanged.
  result.cancelled = answer && answer->action == Action::Answer && answer->answer == MessageBoxAnswer::Cancel;
  std::string positions;
  for (int position : result.positions) positions += " " + std::to_string(position);
  std::fprintf(stderr, "[dialog] %s:%s -> %s\n", request.titleUtf8.c_str(), positions.c_str(),
               result.cancelled ? "cancel" : "ok");
  return result;
}

ListDialogResult HeadlessPlatform::listDialog(const ListDialogRequest& request) {
  ListDialogResult result{true, request.selected};
  std::optional<InputEvent> answer = takeDialogAnswer();
  if (answer && answer->action == Action::Type) {
    // The text must equal an entry exactly, and the first of equal entries wins; without a match
    // the selection given in the request stands.
    auto chosen = std::find(request.entriesUtf8.begin(), request.entriesUtf8.end(), answer->text);
    if (chosen != request.entriesUtf8.end()) result.selected = static_cast<int>(chosen - request.entriesUtf8.begin());
  }
  if (answer && answer->action == Action::Answer && answer->answer == MessageBoxAnswer::Cancel) result.ok = false;
  // The request's own selection may lie outside the list, so it is checked before it is used as an
  // index for the log.
  const bool hasChoice = result.selected >= 0 && result.selected < static_cast<int>(request.entriesUtf8.size());
  std::fprintf(stderr, "[dialog] %s: %s -> %s\n", request.titleUtf8.c_str(),
               hasChoice ? request.entriesUtf8[result.selected].c_str() : "", result.ok ? "ok" : "cancel");
  return result;
}

// Typed text has no default: anything else at the front, or an empty script, ends the run.
std::string HeadlessPlatform::takeTypedText() {
  if (input_.empty() || input_.front().action != Action::Type) {
    std::fprintf(stderr, "headless input: a text-entry dialog waits for a 'type' line\n");
    inputExhausted();
  }
  advanceToFrontEvent();
  std::string text = input_.front().text;
  input_.pop_front();
  return text;
}

}  // namespace torvane::platform
