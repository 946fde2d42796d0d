// The bundled demo played as a player plays it, over several runs of one copy of its folder:
// the title's buttons, both ways of the choice, a save made through the right-click menu in the
// middle of the story and loaded from the title's button, the game ended from that menu, read
// text skipped to the choice on a second play, and a reset from the menu bar. Every place the
// player clicks is worked out from the demo's own script, so a game that moved its buttons or
// its window is played where it now has them.

#include "base/cp932.h"
#include "support/game_folder.h"
#include "support/in_process.h"
#include "support/png_image.h"
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

struct Point {
  int x = 0;
  int y = 0;
};

std::string at(const Point& point) { return std::to_string(point.x) + " " + std::to_string(point.y); }

constexpr int kScreenWidth = 640, kScreenHeight = 480;
// The menu bar's reset item.
constexpr int kResetMenuItem = 40028;

std::vector<std::string> scriptLines() {
  std::ifstream file(fs::path(TORVANE_DEMO_FOLDER) / "0.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::vector<std::string> lines;
  std::istringstream utf8(base::sjisToUtf8(bytes.str()));
  for (std::string line; std::getline(utf8, line);) lines.push_back(line);
  return lines;
}

bool isWordByte(char byte) { return std::isalnum(static_cast<unsigned char>(byte)) || byte == '_'; }

// The words that follow each `mark` in the text, as `*label` or `",action` name them.
std::vector<std::string> wordsAfter(const std::string& text, const std::string& mark) {
  std::vector<std::string> words;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    size_t end = at + mark.size();
    while (end < text.size() && isWordByte(text[end])) ++end;
    if (end > at + mark.size()) words.push_back(text.substr(at + mark.size(), end - at - mark.size()));
  }
  return words;
}

std::vector<std::string> quotedTexts(const std::string& text) {
  std::vector<std::string> texts;
  for (size_t open = text.find('"'); open != std::string::npos;) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    texts.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return texts;
}

// The numbers an argument list begins with.
std::vector<int> numbers(const std::string& arguments) {
  std::vector<int> values;
  std::istringstream stream(arguments);
  for (std::string value; std::getline(stream, value, ',');) {
    if (value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-')) break;
    values.push_back(std::stoi(value));
  }
  return values;
}

// A display line of the script as the text dump writes it: a backslash doubled.
std::string asDumped(const std::string& line) {
  std::string dumped;
  for (char byte : line) dumped += byte == '\\' ? std::string("\\\\") : std::string(1, byte);
  return dumped;
}

bool isDisplayLine(const std::string& line) {
  return !line.empty() && !std::isalpha(static_cast<unsigned char>(line[0])) && line[0] != ';' && line[0] != '*';
}

// Where the demo puts what the player clicks, and what its branches say first.
struct DemoLayout {
  std::map<std::string, Point> titleButtons;  // by the label the button's choice goes to
  int textLeft = 0, textTop = 0, pitchX = 0, pitchY = 0;
  std::vector<std::string> menuActions;  // rmenu, in order
  int longestMenuEntry = 0;              // in Shift-JIS bytes
  int menuPitchX = 26, menuPitchY = 28;  // the menu font's, at engine start unless menusetwindow
  Rgb menuOffColour;                     // menuselectcolor's second colour
  int slotCount = 0;
  std::vector<std::string> choiceLabels;  // of the story's select
  std::map<std::string, std::string> firstTextAfter;  // label -> its first display line, as dumped

  static DemoLayout read() {
    DemoLayout layout;
    const std::vector<std::string> lines = scriptLines();
    std::vector<std::string> cselLabels;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      auto arguments = [&](const char* command) {
        const std::string prefix = std::string(command) + " ";
        return line.rfind(prefix, 0) == 0 ? std::optional<std::string>(line.substr(prefix.size())) : std::nullopt;
      };
      if (line.size() > 1 && line[0] == '*') {
        size_t text = i + 1;
        while (text < lines.size() && !isDisplayLine(lines[text])) ++text;
        if (text < lines.size()) layout.firstTextAfter[line.substr(1)] = asDumped(lines[text]);
      }
      if (auto rest = arguments("csel")) cselLabels = wordsAfter(*rest, "*");
      if (auto rest = arguments("cselbtn")) {
        const std::vector<int> values = numbers(*rest);  // choice, button, x, y
        layout.titleButtons[cselLabels.at(static_cast<size_t>(values.at(0)))] = {values.at(2) + 4, values.at(3) + 4};
      }
      if (auto rest = arguments("setwindow")) {
        const std::vector<int> values = numbers(*rest);  // left, top, columns, lines, width, height, spacings
        layout.textLeft = values.at(0);
        layout.textTop = values.at(1);
        layout.pitchX = values.at(4) + values.at(6);
        layout.pitchY = values.at(5) + values.at(7);
      }
      if (auto rest = arguments("rmenu")) {
        for (const std::string& text : quotedTexts(*rest))
          layout.longestMenuEntry = std::max(layout.longestMenuEntry, static_cast<int>(base::sjis(text).size()));
        layout.menuActions = wordsAfter(*rest, "\",");
      }
      if (auto rest = arguments("menusetwindow")) {
        const std::vector<int> values = numbers(*rest);  // width, height, spacings
        layout.menuPitchX = values.at(0) + values.at(2);
        layout.menuPitchY = values.at(1) + values.at(3);
      }
      if (auto rest = arguments("menuselectcolor")) {
        const unsigned long off = std::stoul(rest->substr(rest->find(",#") + 2, 6), nullptr, 16);
        layout.menuOffColour = {static_cast<int>(off >> 16), static_cast<int>(off >> 8 & 0xFF), static_cast<int>(off & 0xFF)};
      }
      if (auto rest = arguments("savenumber")) layout.slotCount = numbers(*rest).at(0);
      if (auto rest = arguments("select")) {
        std::string choices = *rest;
        for (size_t next = i + 1; choices.back() == ',' && next < lines.size(); ++next) choices += lines[next];
        layout.choiceLabels = wordsAfter(choices, "*");
      }
    }
    return layout;
  }

  // The centred list of the right-click menu.
  Point menuEntry(const std::string& action) const {
    const int count = static_cast<int>(menuActions.size());
    const int index = static_cast<int>(std::find(menuActions.begin(), menuActions.end(), action) - menuActions.begin());
    EXPECT_LT(index, count) << action;
    const int left = kScreenWidth / 2 - menuPitchX * longestMenuEntry / 4;
    return {left + menuPitchX / 2, kScreenHeight / 2 - (count / 2 - index) * menuPitchY + menuPitchY / 2};
  }
  // Slot `number` (from 1) of the save and load screens.
  Point slot(int number) const {
    const int top = kScreenHeight / 2 - (slotCount / 2 - 1) * menuPitchY;
    return {kScreenWidth / 2, top + (number - 1) * menuPitchY + menuPitchY / 2};
  }
  // "はい" of the yes/no question.
  Point yes() const { return {kScreenWidth / 2 - 4 * menuPitchX + menuPitchX / 2, kScreenHeight / 2 + menuPitchY + 8}; }
  // Choice `index` of the story's select, on its own line of a fresh page.
  Point choice(size_t index) const {
    return {textLeft + pitchX / 2 + 1, textTop + static_cast<int>(index) * pitchY + pitchY / 2};
  }
};

const DemoLayout& layout() {
  static const DemoLayout demo = DemoLayout::read();
  return demo;
}

std::string click(const Point& point) { return "wait click " + at(point) + "\n"; }
std::string clicks(int count, const Point& point) {
  std::string input;
  for (int i = 0; i < count; ++i) input += click(point);
  return input;
}
std::string startTheStory() { return click(layout().titleButtons.at("story")); }
// Through the right-click menu to an action's yes/no question, answered yes.
std::string fromTheMenu(const std::string& action, int slot = 0) {
  std::string input = "wait rclick " + at({kScreenWidth / 2, 100}) + "\n" + click(layout().menuEntry(action));
  if (slot > 0) input += click(layout().slot(slot));
  return input + click(layout().yes());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A display line's waits, as the text dump writes them (a page wait as two backslashes).
int waitsIn(const std::string& line) {
  int waits = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '@') ++waits;
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++waits, ++i;
  }
  return waits;
}
bool endsPage(const std::string& line) { return line.size() >= 2 && line.compare(line.size() - 2, 2, "\\\\") == 0; }

size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class DemoCopy {
 public:
  DemoCopy() { fs::copy(TORVANE_DEMO_FOLDER, game_.path(), fs::copy_options::recursive); }
  const GameFolder& game() const { return game_; }
  RunResult play(const std::string& input, const std::string& screenshot = "", int timeLimit = 0) const {
    RunOptions options{.input = input, .killAfterSeconds = 120};
    if (timeLimit > 0) options.extraArguments = {"--time-limit", std::to_string(timeLimit)};
    if (!screenshot.empty()) options.screenshot = game_.path() / screenshot;
    return runHeadless(game_, options);
  }
  PngImage picture(const std::string& name) const { return readPng(game_.path() / name); }

 private:
  GameFolder game_;
};

// Far more clicks than the story has waits, each where a choice would be picked: the story
// runs to its last page, which waits for nothing, and the time limit ends the run.
constexpr int kClicksThroughTheStory = 60;
constexpr int kTimeToTheEnd = 150000;

RunResult playToTheEnd(const DemoCopy& demo, size_t choice) {
  return demo.play(startTheStory() + clicks(kClicksThroughTheStory, layout().choice(choice)), "", kTimeToTheEnd);
}

TEST(DemoPlayThrough, EachChoiceLeadsToItsOwnBranchAndBothEnd) {
  ASSERT_EQ(layout().choiceLabels.size(), 2u);
  for (size_t choice = 0; choice < 2; ++choice) {
    SCOPED_TRACE(layout().choiceLabels[choice]);
    DemoCopy demo;
    RunResult played = playToTheEnd(demo, choice);
    ASSERT_EQ(played.status, 3) << played.standardError;
    const std::vector<std::string> lines = linesOf(played.text);
    const std::string& taken = layout().firstTextAfter.at(layout().choiceLabels[choice]);
    const std::string& other = layout().firstTextAfter.at(layout().choiceLabels[1 - choice]);
    EXPECT_LT(indexOf(lines, taken), lines.size());
    EXPECT_EQ(indexOf(lines, other), lines.size());
    EXPECT_EQ(lines.front(), layout().firstTextAfter.at("room"));
    EXPECT_EQ(lines.back(), "（ウィンドウは閉じるボタンで閉じられます）");
    EXPECT_NE(played.variables.find("%200=1\n"), std::string::npos);
  }
}

int luminance(const Rgb& colour) { return (colour.red * 299 + colour.green * 587 + colour.blue * 114) / 1000; }

// The menu's words stand out from the darkened scene behind them, wherever it is brightest.
TEST(DemoPlayThrough, TheMenusWordsStandOutFromTheSceneBehindThem) {
  DemoCopy demo;
  RunResult menu = demo.play(startTheStory() + click({1, 1}) + "wait rclick " + at({kScreenWidth / 2, 100}) + "\n",
                             "menu.png");
  ASSERT_EQ(menu.status, 4) << menu.standardError;
  const PngImage shown = demo.picture("menu.png");
  ASSERT_EQ(shown.width, kScreenWidth);
  int brightestScene = 0;
  bool wordsShown = false;
  const int menuTop = layout().menuEntry(layout().menuActions.front()).y - layout().menuPitchY;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (y < menuTop) brightestScene = std::max(brightestScene, luminance(shown.at(x, y)));
      wordsShown = wordsShown || shown.at(x, y) == layout().menuOffColour;
    }
  EXPECT_TRUE(wordsShown);
  EXPECT_GE(luminance(layout().menuOffColour) - brightestScene, 100) << brightestScene;
}

TEST(DemoPlayThrough, TheTitlesEndButtonEndsTheGame) {
  DemoCopy demo;
  RunResult ended = demo.play(click(layout().titleButtons.at("title_end")));
  EXPECT_EQ(ended.status, 0) << ended.standardError;
  EXPECT_EQ(ended.text, "");
}

// A save in the middle of the second page, the game ended from the menu; the next run loads the
// slot from the title and goes on at the start of that page, with its scene and music.
TEST(DemoPlayThrough, ASaveFromTheMenuLoadsFromTheTitleAtItsPage) {
  constexpr int kClicksBeforeSaving = 3;
  DemoCopy demo;
  const Point anywhere{kScreenWidth / 2, 200};
  RunResult first = demo.play(startTheStory() + clicks(kClicksBeforeSaving, anywhere) + fromTheMenu("save", 1) +
                              fromTheMenu("end"));
  ASSERT_EQ(first.status, 0) << first.standardError;
  ASSERT_TRUE(fs::exists(demo.game().path() / "save1.dat"));
  // The page of the wait the menu opened at, and the waits before that page.
  const std::vector<std::string> lines = linesOf(first.text);
  size_t pageStart = 0, line = 0;
  int waits = 0, waitsBeforePage = 0;
  for (; line < lines.size() && waits + waitsIn(lines[line]) <= kClicksBeforeSaving; ++line) {
    waits += waitsIn(lines[line]);
    if (endsPage(lines[line])) pageStart = line + 1, waitsBeforePage = waits;
  }
  ASSERT_LT(line, lines.size());
  ASSERT_GT(pageStart, 0u) << "the save is to be made past the first page";

  // The page as a player first saw it, in another copy.
  DemoCopy fresh;
  RunResult reference = fresh.play(startTheStory() + clicks(waitsBeforePage, anywhere), "page.png");
  ASSERT_EQ(reference.status, 4) << reference.standardError;

  const std::string load = click(layout().titleButtons.at("title_load")) + click(layout().slot(1)) + click(layout().yes());
  RunResult loaded = demo.play(load, "loaded.png");
  ASSERT_EQ(loaded.status, 4) << loaded.standardError;
  EXPECT_EQ(loaded.text, lines[pageStart] + "\n");
  const PngImage expected = fresh.picture("page.png"), shown = demo.picture("loaded.png");
  ASSERT_EQ(shown.width, kScreenWidth);
  // The scene above the text window, to the last pixel.
  for (int y = 0; y < layout().textTop - layout().pitchY; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(shown.at(x, y), expected.at(x, y)) << x << "," << y;
  // The page's first characters, in their colours (the click cursor after the text may stand
  // at another step of its animation).
  for (int y = layout().textTop; y < layout().textTop + layout().pitchY; ++y)
    for (int x = layout().textLeft; x < layout().textLeft + 4 * layout().pitchX; ++x)
      ASSERT_EQ(shown.at(x, y), expected.at(x, y)) << "text at " << x << "," << y;

  InProcessRun again = prepareInProcess(demo.game(), std::make_unique<platform::HeadlessPlatform>(
                                                         platform::parseInputScript(load), platform::TimeLimit()));
  ASSERT_FALSE(again.error);
  playInProcess(again);
  EXPECT_EQ(again.status, base::ExitStatus::InputExhausted);
  EXPECT_EQ(again.engine->sound.music.loopIntroFile, "sound/bgm_intro.ogg");
  EXPECT_EQ(again.engine->sound.music.loopLoopFile, "sound/bgm_loop.ogg");
}

// The second play: the greeting after the ending is new, the rest was read, and either skip
// key runs over it to the choice, where the other branch is taken.
TEST(DemoPlayThrough, OnASecondPlayNAndKSkipTheReadTextToTheChoice) {
  for (const char* key : {"n", "k"}) {
    SCOPED_TRACE(key);
    DemoCopy demo;
    RunResult first = playToTheEnd(demo, 0);
    ASSERT_EQ(first.status, 3) << first.standardError;
    const std::vector<std::string> story = linesOf(first.text);
    const size_t choice = indexOf(story, layout().firstTextAfter.at(layout().choiceLabels[0]));
    ASSERT_LT(choice, story.size());

    const Point anywhere{kScreenWidth / 2, 200};
    RunResult second =
        demo.play(startTheStory() + click(anywhere) + "wait key " + key + "\n" + click(layout().choice(1)));
    ASSERT_EQ(second.status, 4) << second.standardError;
    std::vector<std::string> expected{layout().firstTextAfter.at("welcome_back")};
    expected.insert(expected.end(), story.begin(), story.begin() + static_cast<std::ptrdiff_t>(choice));
    expected.push_back(layout().firstTextAfter.at(layout().choiceLabels[1]));
    EXPECT_EQ(linesOf(second.text), expected);
  }
}

// Reset at the choice, after the stars came out: the title comes back as a first run shows it.
TEST(DemoPlayThrough, AResetFromTheMenuBarBringsBackTheTitleAsItFirstWas) {
  DemoCopy demo;
  RunResult first = playToTheEnd(demo, 0);
  const std::vector<std::string> story = linesOf(first.text);
  const size_t choice = indexOf(story, layout().firstTextAfter.at(layout().choiceLabels[0]));
  ASSERT_LT(choice, story.size());
  int waits = 0;
  for (size_t line = 0; line < choice; ++line) waits += waitsIn(story[line]);

  DemoCopy title;
  ASSERT_EQ(title.play("", "title.png").status, 4);
  DemoCopy reset;
  const Point corner{1, 1};
  RunResult played = reset.play(startTheStory() + clicks(waits, corner) + "wait menu " +
                                    std::to_string(kResetMenuItem) + "\n+0 answer yes\n",
                                "reset.png");
  ASSERT_EQ(played.status, 4) << played.standardError;
  const std::vector<std::string> beforeTheChoice(story.begin(), story.begin() + static_cast<std::ptrdiff_t>(choice));
  EXPECT_EQ(linesOf(played.text), beforeTheChoice);
  const PngImage expected = title.picture("title.png"), shown = reset.picture("reset.png");
  ASSERT_EQ(shown.width, kScreenWidth);
  int differing = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) differing += shown.at(x, y) == expected.at(x, y) ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace torvane::testing
