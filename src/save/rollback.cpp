/*
 * Keeps a history of save points and turns one of them back into a saved game for a step back.
 * notePageSeen stores the current snapshot as a difference from the previous one and then drops
 * old pages beyond the limits. askStepBack and askLoad only leave a request and ask for a reset;
 * carryOutAskedLoad later trims the history and does the loading. The byte total in PagesPlayed is
 * kept by hand, so whatever adds or removes a page must adjust it.
 */
#include "save/rollback.h"

#include "engine/engine.h"
#include "graphics/bmp_writer.h"
#include "save/save_record.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>

namespace torvane::save {

// One deflate stream reset for every page: setting one up anew costs more than a page's bytes.
class PageDeflater {
 public:
  PageDeflater() {
    if (deflateInit(&stream_, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("cannot set up deflate");
  }
  ~PageDeflater() { deflateEnd(&stream_); }
  // The zlib state hangs on a pointer in the stream, so a copy would have two destructors ending
  // the same one.
  PageDeflater(const PageDeflater&) = delete;
  PageDeflater& operator=(const PageDeflater&) = delete;

  std::vector<uint8_t> deflate(std::span<const uint8_t> bytes) {
    // Drops the state of the previous page and sets total_out to 0, which the resize below relies
    // on.
    deflateReset(&stream_);
    // The bound covers the worst case, so a single Z_FINISH call has room to end the stream and
    // any other result is an error.
    std::vector<uint8_t> out(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    if (::deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("cannot deflate a page");
    out.resize(stream_.total_out);
    // The slack is given back because the budget counts sizes, not capacities.
    out.shrink_to_fit();
    return out;
  }

 private:
  z_stream stream_{};
};

namespace {

void appendNumber(std::vector<uint8_t>& bytes, int32_t value) {
  // Least significant byte first: 258 becomes 02 01 00 00.
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void appendText(std::vector<uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

// Bytes two records share from their starts, and from their ends within `limit`.
size_t commonPrefix(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // Whole blocks are skipped first, then single bytes find the exact place: with a first
  // difference at byte 70, one block passes and the byte loop goes from 64 to 70.
  const size_t length = std::min(a.size(), b.size());
  constexpr size_t kBlock = 64;
  size_t at = 0;
  while (at + kBlock <= length && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
  while (at < length && a[at] == b[at]) ++at;
  return at;
}

// The limit must leave out the prefix already matched, or the two could overlap. From "aaa" to
// "aaaa" the prefix is 3 and the limit 3 - 3 = 0, which leaves one changed byte.
size_t commonSuffix(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t limit) {
  size_t length = 0;
  while (length < limit && a[a.size() - 1 - length] == b[b.size() - 1 - length]) ++length;
  return length;
}

// The log's pages now, each shared with the page before when it holds the same text: the log
// only gains pages at its end and loses them at its start.
std::vector<std::shared_ptr<const std::string>> shareLog(const std::deque<std::string>& log, const PagesPlayed& played,
                                                         size_t& newBytes) {
  static const std::vector<std::shared_ptr<const std::string>> kNone;
  if (log.empty()) return {};
  const auto& before = played.pages.empty() ? kNone : played.pages.back().log;
  // Finds where the new log begins in the old one. Old A B C against new B C D gives 1: B and C
  // are shared and D is stored. Without a match it reaches the old size and nothing is shared.
  size_t dropped = 0;
  while (dropped < before.size() && (before.size() - dropped > log.size() || *before[dropped] != log.front())) ++dropped;
  std::vector<std::shared_ptr<const std::string>> shared;
  shared.reserve(log.size());
  for (size_t i = 0; i < log.size(); ++i) {
    const size_t old = dropped + i;
    if (old < before.size() && *before[old] == log[i]) {
      shared.push_back(before[old]);
      continue;
    }
    shared.push_back(std::make_shared<const std::string>(log[i]));
    newBytes += log[i].size();
  }
  return shared;
}

std::shared_ptr<const std::vector<uint8_t>> copiedScreen(Engine& engine, const PagesPlayed& played, size_t& newBytes) {
  if (!engine.saves.buffer.copiedBackground) return nullptr;
  std::vector<uint8_t> picture = graphics::bmpBytes(engine.graphics.background);
  if (picture.empty()) return nullptr;
  // Only the newest kept page is compared, so a picture that returns after a different one is
  // stored and counted again.
  if (!played.pages.empty() && played.pages.back().picture && *played.pages.back().picture == picture)
    return played.pages.back().picture;
  newBytes += picture.size();
  return std::make_shared<const std::vector<uint8_t>>(std::move(picture));
}

// Forgets one page, counting off the bytes no other page shares.
void releasePage(PagesPlayed& played, PlayedPage& page) {
  // A use count of 1 means this page is the last holder, so the bytes go with it. The page must
  // still hold its pointers here and be removed right afterwards, or the total goes wrong.
  played.bytes -= page.deflated.size();
  for (const auto& logPage : page.log)
    if (logPage.use_count() == 1) played.bytes -= logPage->size();
  if (page.picture && page.picture.use_count() == 1) played.bytes -= page.picture->size();
}

size_t runLength(const PagesPlayed& played) {
  size_t length = 1;
  while (length < played.pages.size() && !played.pages[length].keyframe) ++length;
  return length;
}

// The whole run has to go, since its later pages are differences that cannot be rebuilt without
// the keyframe at the front.
void dropOldestRun(PagesPlayed& played) {
  for (size_t length = runLength(played); length > 0; --length) {
    releasePage(played, played.pages.front());
    played.pages.pop_front();
  }
}

void keepWithinBudget(PagesPlayed& played) {
  for (;;) {
    // The pages left if the oldest run went. With 115 pages and a run of 16 that is 99, so the
    // history stays even when over the byte budget; the limit on the number of pages applies
    // regardless.
    const size_t after = played.pages.size() - runLength(played);
    const bool tooMany = played.pages.size() > kPagesKeptAtMost;
    const bool tooLarge = played.bytes > kPagesBudgetBytes && after >= kPagesKeptAtLeast;
    if (!tooMany && !tooLarge) return;
    dropOldestRun(played);
  }
}

bool nextIsKeyframe(const PagesPlayed& played) {
  if (played.newestItems.empty() || played.pages.empty()) return true;
  size_t sinceKeyframe = 0;
  for (auto page = played.pages.rbegin(); page != played.pages.rend() && !page->keyframe; ++page) ++sinceKeyframe;
  // A keyframe followed by 15 differences gives 15 + 1 = 16, so the next page starts a new run.
  return sinceKeyframe + 1 >= kPagesPerKeyframe;
}

std::vector<uint8_t> inflateBytes(const std::vector<uint8_t>& deflated, size_t size) {
  std::vector<uint8_t> bytes(size);
  // An unchanged page was stored without a deflate stream, so there is nothing to pass to
  // uncompress.
  if (size == 0) return bytes;
  uLongf inflated = static_cast<uLongf>(size);
  if (uncompress(bytes.data(), &inflated, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK ||
      inflated != size)
    throw std::runtime_error("a page played cannot be inflated");
  return bytes;
}

// Items 1–81 of a kept page: its keyframe, then what each page up to it changed.
std::vector<uint8_t> rebuildItems(const PagesPlayed& played, size_t target) {
  size_t first = target;
  while (!played.pages[first].keyframe) --first;
  std::vector<uint8_t> items = inflateBytes(played.pages[first].deflated, played.pages[first].deflatedFrom);
  for (size_t index = first + 1; index <= target; ++index) {
    const PlayedPage& page = played.pages[index];
    std::vector<uint8_t> middle = inflateBytes(page.deflated, page.deflatedFrom);
    // Each step replaces the middle of the record before it. With 100 bytes, a prefix of 40 and a
    // suffix of 50, a middle of 12 takes the place of 10 bytes and gives 102.
    std::vector<uint8_t> next(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(page.prefix));
    next.insert(next.end(), middle.begin(), middle.end());
    next.insert(next.end(), items.end() - static_cast<std::ptrdiff_t>(page.suffix), items.end());
    items = std::move(next);
  }
  return items;
}

}  // namespace

void notePageSeen(Engine& engine) {
  SaveBuffer& buffer = engine.saves.buffer;
  // A snapshot joins the history once, however often this is called, and an empty buffer not at
  // all.
  if (buffer.inHistory || buffer.writePosition == 0) return;
  buffer.inHistory = true;
  PagesPlayed& played = engine.saves.pagesPlayed;
  if (!played.deflater) played.deflater = std::make_shared<PageDeflater>();
  const std::span<const uint8_t> items = buffer.record();
  PlayedPage page;
  page.keyframe = nextIsKeyframe(played);
  std::span<const uint8_t> changed = items;
  if (!page.keyframe) {
    page.prefix = commonPrefix(items, played.newestItems);
    page.suffix = commonSuffix(items, played.newestItems,
                               std::min(items.size(), played.newestItems.size()) - page.prefix);
    changed = items.subspan(page.prefix, items.size() - page.prefix - page.suffix);
  }
  page.deflated = changed.empty() ? std::vector<uint8_t>{} : played.deflater->deflate(changed);
  page.deflatedFrom = changed.size();
  size_t newBytes = page.deflated.size();
  page.log = shareLog(engine.log.pages, played, newBytes);
  page.cursor = buffer.snapshotCursor;
  page.random = buffer.random;
  page.picture = copiedScreen(engine, played, newBytes);
  // Replaced only after the comparison above, and kept whole, because the next page is compared
  // with undeflated bytes.
  played.newestItems.assign(items.begin(), items.end());
  played.bytes += newBytes;
  played.pages.push_back(std::move(page));
  keepWithinBudget(played);
}

void forgetPagesPlayed(Engine& engine) {
  PagesPlayed& played = engine.saves.pagesPlayed;
  // With newestItems emptied as well, the next page becomes a keyframe.
  played.pages.clear();
  played.bytes = 0;
  played.newestItems.clear();
}

void startGameHistory(Engine& engine) {
  forgetPagesPlayed(engine);
  engine.saves.buffer.takenSinceGameStart = false;
}

bool askStepBack(Engine& engine) {
  const PagesPlayed& played = engine.saves.pagesPlayed;
  // The pages older than the one being read: the newest kept is that one unless its save point
  // is newer still; after a step back asked for and not yet carried out, the page it goes to.
  const std::optional<AskedLoad>& pending = engine.saves.askedLoad;
  // With 5 pages kept and the newest being read, 4 are older and the target is index 3. If the
  // current snapshot has not joined yet, the target is 4. Asking again before the step to 3 is
  // carried out finds pagesKept at 3 and goes to 2.
  const size_t older = pending ? pending->pagesKept : played.pages.size() - (engine.saves.buffer.inHistory ? 1 : 0);
  if (older == 0) return false;
  const size_t target = older - 1;
  const PlayedPage& page = played.pages[target];
  AskedLoad asked;
  asked.saved.record = rebuildItems(played, target);
  // The log and the position are kept outside the deflated items, so they are added behind them
  // here to complete the record.
  appendNumber(asked.saved.record, static_cast<int32_t>(page.log.size()));  // item 82
  for (const auto& logPage : page.log) appendText(asked.saved.record, *logPage);
  const ScriptPosition position = scriptPositionOf(engine.script.buffer, page.cursor);
  appendNumber(asked.saved.record, position.line);
  appendNumber(asked.saved.record, position.statement);
  if (page.picture) asked.saved.picture = *page.picture;
  asked.random = page.random;
  // The page comes back as its save point is reached again, and joins the pages played then.
  asked.pagesKept = target;
  // The pages themselves are not trimmed yet; until the load is carried out, the history still
  // matches the indices used here.
  engine.saves.askedLoad = std::move(asked);
  engine.script.resetRequested = true;
  return true;
}

void askLoad(Engine& engine, SavedGame saved) {
  // Without a generator state the current one is left alone, and 0 pages kept means the whole
  // history goes when the load is carried out. An earlier request is replaced.
  engine.saves.askedLoad = AskedLoad{std::move(saved), std::nullopt, 0};
  engine.script.resetRequested = true;
}

bool carryOutAskedLoad(Engine& engine) {
  if (!engine.saves.askedLoad) return false;
  AskedLoad asked = std::move(*engine.saves.askedLoad);
  // Cleared before loading, so the same request cannot be carried out twice.
  engine.saves.askedLoad.reset();
  PagesPlayed& played = engine.saves.pagesPlayed;
  // Trims from the newest end: with pagesKept at 3, pages 0 to 2 stay.
  while (played.pages.size() > asked.pagesKept) {
    releasePage(played, played.pages.back());
    played.pages.pop_back();
  }
  // The page after a step back is told whole, not against the one it left.
  played.newestItems.clear();
  if (asked.random) engine.random = *asked.random;
  engine.script.skipMode = false;
  engine.script.autoMode = false;
  loadSavedGame(engine, asked.saved);
  return true;
}

}  // namespace torvane::save
