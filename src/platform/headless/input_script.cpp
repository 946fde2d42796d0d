/*
 * Turns the text of an input script into InputEvents, one for each line that is neither blank nor
 * a comment. parseInputScript strips the comments and hands what is left to parseLine, which eats
 * the line word by word from the front with takeWord and lets the action decide what the remaining
 * words mean. A malformed line throws InputScriptError, so a caller gets the whole script or
 * nothing. Lines don't depend on each other: timing is only recorded here, not checked against the
 * events before.
 */
#include "platform/headless/input_script.h"

#include "base/cp932.h"

#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

namespace torvane::platform {
namespace {

using Action = InputEvent::Action;

// The carriage return counts as blank, so files with CRLF line ends parse like those with LF. Text
// of nothing but blanks gives an empty string.
std::string trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

// Splits off the first blank-separated word of `rest`.
std::string takeWord(std::string& rest) {
  rest = trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string word = rest.substr(0, end);
  // Without a blank after the word, `end` is npos: the word was all of `rest`, which becomes
  // empty. An empty `rest` gives an empty word, which the callers refuse as a missing argument.
  rest = end == std::string::npos ? std::string() : trim(rest.substr(end));
  return word;
}

// The number must fill the whole word, so "12px" and values beyond int fail. A leading minus is
// accepted, a leading plus is not.
bool parseInt(const std::string& word, int& value) {
  if (word.empty()) return false;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

// A key name: its virtual key code and the character it types when pressed and released.
bool parseKeyName(const std::string& name, int& virtualKey, uint32_t& character) {
  // A character of 0 marks a key that types nothing. The names are matched with their case.
  static const std::map<std::string, std::pair<int, uint32_t>> named = {
      {"Return", {key::Return, 0x0D}}, {"Escape", {key::Escape, 0x1B}}, {"Space", {key::Space, ' '}},
      {"Up", {key::Up, 0}},            {"Down", {key::Down, 0}},        {"Left", {key::Left, 0}},
      {"Right", {key::Right, 0}},      {"PageUp", {key::PageUp, 0}},    {"PageDown", {key::PageDown, 0}},
      {"Tab", {key::Tab, 0x09}},       {"Control", {key::Control, 0}},  {"Alt", {key::Alt, 0}},
      {"Shift", {key::Shift, 0}},      {"Insert", {key::Insert, 0}},    {"BackSpace", {key::Back, 0}},
  };
  if (auto found = named.find(name); found != named.end()) {
    virtualKey = found->second.first;
    character = found->second.second;
    return true;
  }
  // A bare "F" is too short for this branch and goes on to be the letter key. "F5" gives 0x70 + 5
  // - 1 = 0x74; "F13" is out of range and ends as an unknown key.
  if (name.size() >= 2 && name[0] == 'F') {
    int number = 0;
    if (parseInt(name.substr(1), number) && number >= 1 && number <= 12) {
      virtualKey = key::F1 + number - 1;
      character = 0;
      return true;
    }
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    // A letter's virtual key is its upper-case code whatever the script wrote, while the character
    // keeps its case: "a" gives key 0x41 and character 0x61.
    virtualKey = std::toupper(static_cast<unsigned char>(name[0]));
    character = static_cast<unsigned char>(name[0]);
    return true;
  }
  return false;
}

// The engine's character code for one UTF-8 character: a byte, or a Shift-JIS pair.
bool parseCharacter(const std::string& text, uint32_t& character) {
  std::string sjis = base::utf8ToSjis(text);
  if (sjis.size() == 1) {
    character = static_cast<unsigned char>(sjis[0]);
  } else if (sjis.size() == 2 && base::isSjisLeadByte(static_cast<unsigned char>(sjis[0]))) {
    // Lead byte high, trail byte low, as Message::character expects: the bytes 82 A0 become
    // 0x82A0.
    character = static_cast<unsigned>(static_cast<unsigned char>(sjis[0])) << 8 | static_cast<unsigned char>(sjis[1]);
  } else {
    return false;
  }
  // A "?" that came out of any other text is refused, so a character that converts to a question
  // mark is reported instead of typed as one.
  return sjis != "?" || text == "?";
}

InputEvent parseLine(const std::string& line, int lineNumber) {
  // Throws every time, so the checks below can carry on without returning after a failure.
  auto fail = [&](const std::string& why) -> InputEvent {
    throw InputScriptError("input line " + std::to_string(lineNumber) + ": " + why);
  };
  InputEvent event;
  event.line = lineNumber;
  std::string rest = line;
  std::string timing = takeWord(rest);
  if (timing == "wait") {
    event.timing = InputEvent::Timing::Wait;
  } else if (timing.size() > 1 && timing[0] == '+') {
    int delay = 0;
    // The sign test is needed because parseInt takes a minus: "+-5" would otherwise become a huge
    // unsigned delay. "+0" is valid.
    if (!parseInt(timing.substr(1), delay) || delay < 0) fail("bad timing '" + timing + "'");
    event.timing = InputEvent::Timing::After;
    event.delay = static_cast<uint32_t>(delay);
  } else {
    fail("a line begins with +MS or wait, not '" + timing + "'");
  }
  std::string action = takeWord(rest);
  auto position = [&] {
    // Declarators run left to right, so the first word is X and the second Y.
    std::string x = takeWord(rest), y = takeWord(rest);
    if (!parseInt(x, event.x) || !parseInt(y, event.y)) fail(action + " needs X and Y");
  };
  if (action == "click") {
    event.action = Action::Click;
    position();
  } else if (action == "rclick") {
    event.action = Action::RightClick;
    position();
  } else if (action == "move") {
    event.action = Action::Move;
    position();
  } else if (action == "wheel") {
    event.action = Action::Wheel;
    std::string direction = takeWord(rest);
    if (direction != "up" && direction != "down") fail("wheel takes up or down");
    // One notch per line, in the units of Message::wheelDelta.
    event.wheelDelta = direction == "up" ? 120 : -120;
  } else if (action == "key" || action == "keydown" || action == "keyup") {
    event.action = action == "key" ? Action::Key : action == "keydown" ? Action::KeyDown : Action::KeyUp;
    std::string name = takeWord(rest);
    if (!parseKeyName(name, event.virtualKey, event.character)) fail("unknown key '" + name + "'");
  } else if (action == "char") {
    event.action = Action::Char;
    // Takes the whole remainder rather than a word, so "char ab" fails. A space can't be given
    // this way, as the line is trimmed; `key Space` types one.
    std::string text = rest;
    rest.clear();
    if (!parseCharacter(text, event.character)) fail("char takes one character");
  } else if (action == "menu") {
    event.action = Action::Menu;
    if (!parseInt(takeWord(rest), event.commandId)) fail("menu takes a command id");
  } else if (action == "answer") {
    event.action = Action::Answer;
    std::string answer = takeWord(rest);
    if (answer == "yes") event.answer = MessageBoxAnswer::Yes;
    else if (answer == "no") event.answer = MessageBoxAnswer::No;
    else if (answer == "ok") event.answer = MessageBoxAnswer::Ok;
    else if (answer == "cancel") event.answer = MessageBoxAnswer::Cancel;
    else fail("answer takes yes, no, ok or cancel");
  } else if (action == "type") {
    event.action = Action::Type;
    // Blanks inside the text survive, those at its ends are already trimmed. Empty text is
    // accepted.
    event.text = rest;
    rest.clear();
  } else if (action == "close") {
    event.action = Action::Close;
  } else if (action == "focus") {
    std::string change = takeWord(rest);
    if (change != "out" && change != "in") fail("focus takes out or in");
    event.action = change == "out" ? Action::FocusOut : Action::FocusIn;
  } else {
    fail("unknown action '" + action + "'");
  }
  // Each action has consumed its own arguments by now, so anything left is an error: "click 10 20
  // 30" stops at '30'.
  if (!rest.empty()) fail("unexpected '" + rest + "'");
  return event;
}

}  // namespace

std::vector<InputEvent> parseInputScript(std::string_view text) {
  // Editors on other systems start UTF-8 files with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<InputEvent> events;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++lineNumber;
    // '#' starts a comment, except as the text of `char #` or inside `type`.
    std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    size_t actionStart = trimmed.find_first_of(" \t");
    std::string afterTiming = actionStart == std::string::npos ? "" : trim(trimmed.substr(actionStart));
    // Only a prefix test, but a longer word such as "typed" still fails in parseLine as an unknown
    // action.
    bool keepsHash = afterTiming.rfind("type", 0) == 0 || afterTiming.rfind("char", 0) == 0;
    if (!keepsHash) {
      size_t comment = trimmed.find('#');
      // Trimmed again for the blanks before the '#': "wait click 5 5 # start" becomes "wait click
      // 5 5".
      if (comment != std::string::npos) trimmed = trim(trimmed.substr(0, comment));
    }
    events.push_back(parseLine(trimmed, lineNumber));
  }
  return events;
}

}  // namespace torvane::platform
