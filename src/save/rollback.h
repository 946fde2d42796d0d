#pragma once
// Stepping back through the pages played. Each page the player saw keeps the save point it began
// with — the snapshot bytes the executor made there and the text log of that moment, deflated —
// so that a step back is exactly a load of that page's save point. The same machinery carries out
// the other loads the player asks for at a wait (quick load, resume): asked for at any time, they
// end the waits as a reset does and are carried out in its place.

#include "base/minstd_random.h"
#include "save/save_game.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::save {

// The memory the pages played may take: the newest kPagesKeptAtMost pages, and fewer when their
// bytes pass kPagesBudgetBytes, but never fewer than kPagesKeptAtLeast. They are dropped oldest
// first, a whole run of kPagesPerKeyframe at a time.
inline constexpr size_t kPagesKeptAtMost = 1000;
inline constexpr size_t kPagesKeptAtLeast = 100;
inline constexpr size_t kPagesBudgetBytes = size_t{32} << 20;
// Every so many pages one keeps its snapshot whole; the others keep what differs from the page
// before (a page mostly changes a few variables and sprites), so a step back rebuilds a page from
// at most that many.
inline constexpr size_t kPagesPerKeyframe = 16;

struct PlayedPage {
  bool keyframe = false;
  // Items 1–81 of the page's save point, deflated: all of them for a keyframe, else the bytes
  // between the `prefix` bytes at the start and the `suffix` bytes at the end that it shares
  // with the page before.
  std::vector<uint8_t> deflated;
  size_t deflatedFrom = 0;  // bytes before deflating
  size_t prefix = 0;
  size_t suffix = 0;
  // The text log of that moment (item 82), its pages shared with the page before where equal.
  std::vector<std::shared_ptr<const std::string>> log;
  int cursor = 0;  // the save point's script position
  base::MinStdRandom random;
  // The BMP of a copied screen, shared by the pages that show the same one.
  std::shared_ptr<const std::vector<uint8_t>> picture;
};

class PageDeflater;

struct PagesPlayed {
  std::deque<PlayedPage> pages;  // oldest first, always a keyframe; the newest is the page being read, once seen
  size_t bytes = 0;              // deflated bytes, log pages and pictures the pages hold
  std::shared_ptr<PageDeflater> deflater;  // made at the first page, kept for the next
  // Items 1–81 of the newest page, which the next one is told against; empty after a step back.
  std::vector<uint8_t> newestItems;
};

struct AskedLoad {
  SavedGame saved;
  std::optional<base::MinStdRandom> random;  // a step back puts the generator back as well
  size_t pagesKept = 0;                    // pages played that stay before the loaded one
};

// The page of the last save point has been seen (a click wait ends its text, or the player is
// waited for on it): its save point joins the pages played, once.
void notePageSeen(Engine& engine);
// The pages played are forgotten: at the start of a game and after a load of a saved game.
void forgetPagesPlayed(Engine& engine);
// A game starts at *start: the pages played and the mark of a snapshot since are forgotten.
void startGameHistory(Engine& engine);

// Asks for a step back to the start of the previous page; false, with nothing changed, when no
// older page is kept.
bool askStepBack(Engine& engine);
// Asks for a load of that saved game.
void askLoad(Engine& engine, SavedGame saved);
// Carries out the load asked for, if any; false when none was.
bool carryOutAskedLoad(Engine& engine);

}  // namespace torvane::save
