// The menu bar worked from the keyboard: the keys a player presses and where the highlight goes.

#include "platform/menu_keys.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <cctype>

namespace torvane::platform {
namespace {

// Checks keyboard and pointer navigation of a menu bar by feeding virtual keys to a MenuKeyboard
// and comparing where its highlight ends up. The tests own the menu tree and pass it in with the
// calls, so one of them can shrink it between two keys. The parameterised cases open a new
// keyboard on the same bar, play a key sequence and compare the end state. Single tests cover
// closed, empty and shrinking bars, the pointer, and TakenKeys, which remembers a press until its
// release.
MenuEntry item(int id) { return MenuEntry{"item", id, false, false, {}}; }
MenuEntry popup(std::vector<MenuEntry> items) { return MenuEntry{"popup", 0, false, true, std::move(items)}; }

// Two menus, the second with a submenu, an item of the bar itself and an empty menu.
std::vector<MenuEntry> testBar() {
  // The expected indices and ids in the cases depend on this shape. Item 1 of the second menu is
  // the submenu, so highlights {1, 0} there stand for item 31.
  return {popup({item(11), item(12)}), popup({item(21), popup({item(31), item(32)})}), item(40), popup({})};
}

struct Case {
  const char* name;
  std::vector<int> keys;
  std::optional<int> chosen;
  bool active;
  int barIndex;
  bool dropped;
  // One index for each open level, outermost first: empty while no menu is dropped, -1 for a
  // dropped menu without items.
  std::vector<int> highlights;
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

class MenuKeys : public ::testing::TestWithParam<Case> {};

TEST_P(MenuKeys, KeysMoveTheHighlightAndChoose) {
  const Case& test = GetParam();
  const std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  keyboard.open(bar);
  std::optional<int> chosen;
  for (int virtualKey : test.keys) {
    EXPECT_TRUE(keyboard.keyDown(virtualKey, bar, chosen)) << test.name;
    // A key that chooses an item or leaves the bar deactivates the keyboard, which then refuses
    // keys, so going on would fail the expectation above.
    if (!keyboard.active()) break;
  }
  EXPECT_EQ(chosen, test.chosen);
  EXPECT_EQ(keyboard.active(), test.active);
  // Once the bar is left its position is not compared; the 0, false and {} in those rows are
  // fillers.
  if (!test.active) return;
  EXPECT_EQ(keyboard.barIndex(), test.barIndex);
  EXPECT_EQ(keyboard.dropped(), test.dropped);
  EXPECT_EQ(keyboard.highlights(), test.highlights);
}

using namespace key;
// Sequences start on menu 0 with nothing dropped. In "return opens a submenu", Right goes to menu
// 1, Up drops it at its last item {1}, Return enters the submenu {1, 0} and Down gives {1, 1}. In
// "an open menu passes an item of the bar", the dropped state outlives the stop at item 40, so
// menu 3 drops as well.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MenuKeys,
    ::testing::Values(
        Case{"opens on the first menu", {}, std::nullopt, true, 0, false, {}},
        Case{"right and left wrap", {Left}, std::nullopt, true, 3, false, {}},
        Case{"right twice", {Right, Right}, std::nullopt, true, 2, false, {}},
        Case{"down opens at the first item", {Down}, std::nullopt, true, 0, true, {0}},
        Case{"up opens at the last item", {Up}, std::nullopt, true, 0, true, {1}},
        Case{"return opens a menu", {Return}, std::nullopt, true, 0, true, {0}},
        Case{"down wraps in a menu", {Down, Down, Down}, std::nullopt, true, 0, true, {0}},
        Case{"return chooses", {Down, Down, Return}, 12, false, 0, false, {}},
        Case{"right moves an open menu along", {Down, Right}, std::nullopt, true, 1, true, {0}},
        Case{"right opens a submenu", {Right, Down, Down, Right}, std::nullopt, true, 1, true, {1, 0}},
        Case{"return opens a submenu", {Right, Up, Return, Down}, std::nullopt, true, 1, true, {1, 1}},
        Case{"left closes a submenu", {Right, Up, Right, Left}, std::nullopt, true, 1, true, {1}},
        Case{"an item of a submenu", {Right, Up, Right, Down, Return}, 32, false, 0, false, {}},
        Case{"an item of the bar", {Right, Right, Return}, 40, false, 0, false, {}},
        Case{"down on an item of the bar does nothing", {Right, Right, Down}, std::nullopt, true, 2, false, {}},
        Case{"an open menu passes an item of the bar", {Right, Down, Right, Right}, std::nullopt, true, 3, true, {-1}},
        Case{"an empty menu chooses nothing", {Left, Down, Down, Return}, std::nullopt, true, 3, true, {-1}},
        Case{"escape closes a submenu", {Right, Up, Right, Escape}, std::nullopt, true, 1, true, {1}},
        Case{"escape closes the menu", {Down, Escape}, std::nullopt, true, 0, false, {}},
        Case{"escape leaves the bar", {Down, Escape, Escape}, std::nullopt, false, 0, false, {}},
        Case{"alt leaves the bar", {Down, Alt}, std::nullopt, false, 0, false, {}},
        Case{"f10 leaves the bar", {F10}, std::nullopt, false, 0, false, {}},
        Case{"other keys are taken and do nothing", {Space, 'N', Control}, std::nullopt, true, 0, false, {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.name;
      // GoogleTest wants unique parameter names of ASCII letters, digits and underscores; the cast
      // keeps a negative char from isalnum.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(MenuKeysBar, AClosedBarTakesNoKey) {
  const std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  std::optional<int> chosen;
  EXPECT_FALSE(keyboard.keyDown(Return, bar, chosen));
  keyboard.open(bar);
  keyboard.keyDown(Escape, bar, chosen);
  EXPECT_FALSE(keyboard.keyDown(Return, bar, chosen));
  EXPECT_EQ(chosen, std::nullopt);
}

TEST(TakenKeysTest, AKeyStaysTakenUntilItsReleaseOrTheGamesNextPress) {
  TakenKeys taken;
  taken.take(Escape);
  EXPECT_TRUE(taken.holds(Escape));
  EXPECT_FALSE(taken.holds(Return));
  EXPECT_TRUE(taken.release(Escape));
  EXPECT_FALSE(taken.holds(Escape));
  EXPECT_FALSE(taken.release(Escape)) << "the next release is the game's";
  // A release that went elsewhere is forgotten at the next press that goes to the game.
  taken.take(Return);
  taken.forget(Return);
  EXPECT_FALSE(taken.holds(Return));
  EXPECT_FALSE(taken.release(Return));
}

TEST(MenuKeysBar, AnEmptyBarNeverTakesTheKeyboard) {
  MenuKeyboard keyboard;
  keyboard.open({});
  EXPECT_FALSE(keyboard.active());
}

TEST(MenuKeysBar, ABarThatLosesTheHighlightedItemCloses) {
  std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  keyboard.open(bar);
  std::optional<int> chosen;
  keyboard.keyDown(Right, bar, chosen);
  keyboard.keyDown(Up, bar, chosen);
  keyboard.keyDown(Right, bar, chosen);
  bar[1].items.pop_back();  // the submenu goes
  // The highlight was {1, 0}, inside the submenu just removed, so no valid position is left and
  // the bar closes.
  keyboard.keepWithin(bar);
  EXPECT_FALSE(keyboard.active());
  keyboard.open(bar);
  keyboard.keepWithin(bar);
  EXPECT_TRUE(keyboard.active()) << "an unchanged highlight stays";
}

TEST(MenuKeysBar, ThePointerMovesTheHighlightAndOpensSubmenus) {
  const std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  keyboard.open(bar);
  keyboard.pointAtMenu(bar, 1, true);
  EXPECT_EQ(keyboard.barIndex(), 1);
  EXPECT_EQ(keyboard.highlights(), std::vector<int>{0});
  // Level 0, item 1 is the submenu, which opens with its first item highlighted; the next call
  // points at level 1, item 1, which is 32.
  keyboard.pointAtItem(bar, 0, 1);
  EXPECT_EQ(keyboard.highlights(), (std::vector<int>{1, 0}));
  keyboard.pointAtItem(bar, 1, 1);
  std::optional<int> chosen;
  keyboard.keyDown(Return, bar, chosen);
  EXPECT_EQ(chosen, 32);
}

}  // namespace
}  // namespace torvane::platform
