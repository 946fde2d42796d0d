// The menu bar worked from the keyboard: the keys a player presses and where the highlight goes.

#include "platform/menu_keys.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <cctype>

namespace torvane::platform {
namespace {

// The two flags differ between the helpers only in the last one, popup, which tells an entry that
// opens a list from one that is chosen by its id.
MenuEntry item(int id) { return MenuEntry{"item", id, false, false, {}}; }
// A popup gets id 0, and its items are moved in, since the vector was taken by value.
MenuEntry popup(std::vector<MenuEntry> items) { return MenuEntry{"popup", 0, false, true, std::move(items)}; }

// Two menus, the second with a submenu, an item of the bar itself and an empty menu.
std::vector<MenuEntry> testBar() {
  // By position on the bar: 0 holds items 11 and 12; 1 holds item 21 and a submenu of 31 and 32; 2
  // is the plain item 40; 3 is a menu without items. The expected barIndex and highlights are
  // positions in this layout, so changing it changes nearly every case below.
  return {popup({item(11), item(12)}), popup({item(21), popup({item(31), item(32)})}), item(40), popup({})};
}

// The highlights hold one position per open level, outermost first: {1, 0} is the second item of
// the dropped menu and the first of its submenu. A -1 means that the level is open with nothing
// highlighted. An id is expected in chosen only where the keys end on an item.
struct Case {
  const char* name;
  std::vector<int> keys;
  std::optional<int> chosen;
  bool active;
  int barIndex;
  bool dropped;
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
    // While the bar is active it takes each key, even one that has no effect, so that none reaches
    // the game behind the menu.
    EXPECT_TRUE(keyboard.keyDown(virtualKey, bar, chosen)) << test.name;
    // Once a key has closed the bar, the next would be refused and fail the check above.
    if (!keyboard.active()) break;
  }
  EXPECT_EQ(chosen, test.chosen);
  EXPECT_EQ(keyboard.active(), test.active);
  // A closed bar has no place to compare; the 0, false and {} in such cases only fill the fields.
  if (!test.active) return;
  EXPECT_EQ(keyboard.barIndex(), test.barIndex);
  EXPECT_EQ(keyboard.dropped(), test.dropped);
  EXPECT_EQ(keyboard.highlights(), test.highlights);
}

using namespace key;
// For "an item of a submenu", Right goes to menu 1, Up opens it at its last item, the submenu,
// Right opens that at 31, Down goes to 32 and Return chooses it. For "an open menu passes an item
// of the bar", Down opens menu 1 at item 21, which has no submenu, so Right moves along the bar:
// past entry 2, which has nothing to drop, to the empty menu 3, open with -1.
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
      // GoogleTest accepts only letters, digits and underscores in a test name, so spaces are
      // replaced; two names must still differ afterwards. The cast is needed because std::isalnum
      // is undefined for a negative char.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Return is refused both before the bar was ever opened and after Escape closed it, and chooses
// nothing. One Escape is enough, as no menu was dropped.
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

// A key whose press was taken must have its release taken too, or the game would see a release
// without a press. The release call reports true once and ends the hold, so a second one returns
// false.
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

// With no entry to highlight, opening has no effect, and keys go on to the game.
TEST(MenuKeysBar, AnEmptyBarNeverTakesTheKeyboard) {
  MenuKeyboard keyboard;
  keyboard.open({});
  EXPECT_FALSE(keyboard.active());
}

// The three keys leave the highlight inside the submenu, at {1, 0} of menu 1. Without the submenu
// position 1 no longer exists there, and the whole bar closes rather than moving the highlight to
// a neighbour.
TEST(MenuKeysBar, ABarThatLosesTheHighlightedItemCloses) {
  std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  keyboard.open(bar);
  std::optional<int> chosen;
  keyboard.keyDown(Right, bar, chosen);
  keyboard.keyDown(Up, bar, chosen);
  keyboard.keyDown(Right, bar, chosen);
  bar[1].items.pop_back();  // the submenu goes
  keyboard.keepWithin(bar);
  EXPECT_FALSE(keyboard.active());
  keyboard.open(bar);
  // The reopened bar has only a title highlighted, and that still exists, so nothing closes.
  keyboard.keepWithin(bar);
  EXPECT_TRUE(keyboard.active()) << "an unchanged highlight stays";
}

TEST(MenuKeysBar, ThePointerMovesTheHighlightAndOpensSubmenus) {
  const std::vector<MenuEntry> bar = testBar();
  MenuKeyboard keyboard;
  keyboard.open(bar);
  // Nothing was dropped before, yet the menu opens with its first item highlighted, unlike a
  // click, which highlights none.
  keyboard.pointAtMenu(bar, 1, true);
  EXPECT_EQ(keyboard.barIndex(), 1);
  EXPECT_EQ(keyboard.highlights(), std::vector<int>{0});
  // Level 0 is the dropped menu; its item 1 is the submenu, which opens at once with its first
  // item highlighted.
  keyboard.pointAtItem(bar, 0, 1);
  EXPECT_EQ(keyboard.highlights(), (std::vector<int>{1, 0}));
  // Level 1 is the submenu just opened, so this call needs the one before it; Return then chooses
  // 32 from where the pointer left the highlight.
  keyboard.pointAtItem(bar, 1, 1);
  std::optional<int> chosen;
  keyboard.keyDown(Return, bar, chosen);
  EXPECT_EQ(chosen, 32);
}

}  // namespace
}  // namespace torvane::platform

namespace torvane::platform {
namespace {

using namespace key;

// What the player does to the bar: a click on a menu, the pointer over a menu or an item, a key,
// or F10 / a lone Alt giving the bar the keyboard.
struct Action {
  enum Kind { Click, PointAtMenu, PointAtItem, Key, Open } kind;
  int index = 0;  // the menu, the item or the virtual key
  // Only PointAtItem uses it: 0 for the dropped menu, 1 for a submenu of it.
  size_t level = 0;
};

Action click(int menu) { return {Action::Click, menu}; }
Action pointAtMenu(int menu) { return {Action::PointAtMenu, menu}; }
// The level comes first here, as in MenuKeyboard::pointAtItem, but last in Action.
Action pointAtItem(size_t level, int item) { return {Action::PointAtItem, item, level}; }
Action press(int virtualKey) { return {Action::Key, virtualKey}; }
Action giveKeyboard() { return {Action::Open}; }

// As with the key cases, the last three fields are compared only when the bar is expected to stay
// active.
struct PointerCase {
  const char* name;
  std::vector<Action> actions;
  std::optional<int> chosen;
  bool active;
  int barIndex;
  bool dropped;
  std::vector<int> highlights;
};

void PrintTo(const PointerCase& test, std::ostream* out) { *out << test.name; }

class MenuPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(MenuPointer, AMenuOpenedByTheMouseTakesTheKeyboard) {
  const PointerCase& test = GetParam();
  const std::vector<MenuEntry> bar = testBar();
  MenuKeyboard menus;
  std::optional<int> chosen;
  for (const Action& action : test.actions) {
    switch (action.kind) {
      // A click can choose by itself, when it falls on a plain item of the bar, so it gets chosen
      // as well.
      case Action::Click: menus.clickMenu(bar, action.index, chosen); break;
      case Action::PointAtMenu: menus.pointAtMenu(bar, action.index, true); break;
      case Action::PointAtItem: menus.pointAtItem(bar, action.level, action.index); break;
      // A key may be pressed only while the sequence has the bar open, because a closed bar
      // refuses it and the check fails.
      case Action::Key: EXPECT_EQ(menus.keyDown(action.index, bar, chosen), true) << "a key the open bar must take"; break;
      case Action::Open: menus.open(bar); break;
    }
  }
  EXPECT_EQ(chosen, test.chosen);
  EXPECT_EQ(menus.active(), test.active);
  if (!test.active) return;
  EXPECT_EQ(menus.barIndex(), test.barIndex);
  EXPECT_EQ(menus.dropped(), test.dropped);
  EXPECT_EQ(menus.highlights(), test.highlights);
}

// A click opens a menu at {-1}, so the first Down goes to item 0 and the first Up to the last
// item. That is why click(0), Down, Down, Return ends on 12. A click on a dropped menu gives up
// the keyboard altogether, while a click on one whose title is merely highlighted drops it. Menu 7
// lies beyond the four entries and leaves the bar inactive.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MenuPointer,
    ::testing::Values(
        PointerCase{"a click opens the menu with no item highlighted", {click(1)}, std::nullopt, true, 1, true, {-1}},
        PointerCase{"down highlights the first item", {click(0), press(Down)}, std::nullopt, true, 0, true, {0}},
        PointerCase{"up highlights the last item", {click(0), press(Up)}, std::nullopt, true, 0, true, {1}},
        PointerCase{"return chooses", {click(0), press(Down), press(Down), press(Return)}, 12, false, 0, false, {}},
        PointerCase{"right moves to the next menu", {click(0), press(Right)}, std::nullopt, true, 1, true, {0}},
        PointerCase{"escape closes the menu, its title keeps the keyboard", {click(1), press(Escape)}, std::nullopt,
                    true, 1, false, {}},
        PointerCase{"a second escape leaves the bar", {click(1), press(Escape), press(Escape)}, std::nullopt, false, 0,
                    false, {}},
        PointerCase{"a click on the open menu closes it", {click(0), click(0)}, std::nullopt, false, 0, false, {}},
        PointerCase{"f10 after a click closed the menu", {click(0), click(0), giveKeyboard()}, std::nullopt, true, 0,
                    false, {}},
        PointerCase{"a click on another menu opens that one", {click(0), click(1)}, std::nullopt, true, 1, true, {-1}},
        PointerCase{"a click on an item of the bar chooses it", {click(2)}, 40, false, 0, false, {}},
        PointerCase{"a click on a keyboard-highlighted menu opens it", {giveKeyboard(), press(Right), click(1)},
                    std::nullopt, true, 1, true, {-1}},
        PointerCase{"the pointer moves an open menu along", {click(0), pointAtMenu(1)}, std::nullopt, true, 1, true,
                    {0}},
        PointerCase{"the pointer opens a submenu, left closes it", {click(1), pointAtItem(0, 1), press(Left)},
                    std::nullopt, true, 1, true, {1}},
        PointerCase{"keys go on from the pointer's item", {click(1), pointAtItem(0, 1), press(Down), press(Return)},
                    32, false, 0, false, {}},
        PointerCase{"a click past the bar's end does nothing", {click(7)}, std::nullopt, false, 0, false, {}}),
    [](const ::testing::TestParamInfo<PointerCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The widths add up to 180 and the fold takes 20, but only when something is folded. At 180 all
// three fit without it. At 179 the fold is needed, and 50 + 60 + 20 = 130 leaves two menus, down
// to a room of exactly 130. At 129 only 50 + 20 fits, and at 60 not even that, so none is shown.
TEST(MenusShown, AsManyAsFitBesideTheFold) {
  struct Case {
    std::vector<float> widths;
    float room;
    size_t shown;
  };
  const std::vector<float> three{50, 60, 70};
  for (const Case& test : {Case{three, 200, 3}, Case{three, 180, 3}, Case{three, 179, 2}, Case{three, 130, 2},
                           Case{three, 129, 1}, Case{three, 60, 0}, Case{{}, 0, 0}}) {
    EXPECT_EQ(menusShown(test.widths, test.room, 20), test.shown) << "room " << test.room;
  }
}

// The second argument is how many entries stay on the bar; the rest become, in order, the items of
// one extra popup at the end.
TEST(FoldMenuBar, EveryMenuStaysReachableFromTheKeys) {
  const std::vector<MenuEntry> bar = testBar();
  EXPECT_EQ(foldMenuBar(bar, 4).size(), 4u) << "nothing folds when all fit";
  const std::vector<MenuEntry> folded = foldMenuBar(bar, 1);
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_EQ(folded[1].captionUtf8, kFoldCaption);
  EXPECT_TRUE(folded[1].popup);
  ASSERT_EQ(folded[1].items.size(), 3u);
  // Through the fold: the second menu's submenu, then the item of the bar.
  MenuKeyboard menus;
  std::optional<int> chosen;
  menus.open(folded);
  // Right goes to the fold, Down opens it at the former menu 1, Right opens that at 21, Down goes
  // to its submenu, and Right opens this at 31.
  for (int virtualKey : {Right, Down, Right, Down, Right, Return}) menus.keyDown(virtualKey, folded, chosen);
  EXPECT_EQ(chosen, 31);
  // Choosing closed the bar, so this click opens the fold afresh with nothing highlighted; two
  // Downs reach its second item, the plain 40, which replaces the 31 still in chosen.
  menus.clickMenu(folded, 1, chosen);
  for (int virtualKey : {Down, Down, Return}) menus.keyDown(virtualKey, folded, chosen);
  EXPECT_EQ(chosen, 40);
  // With no entry left on the bar the fold stands alone and holds all four, so even the narrowest
  // bar offers every menu.
  const std::vector<MenuEntry> allFolded = foldMenuBar(bar, 0);
  ASSERT_EQ(allFolded.size(), 1u);
  EXPECT_EQ(allFolded[0].items.size(), bar.size());
}

}  // namespace
}  // namespace torvane::platform
