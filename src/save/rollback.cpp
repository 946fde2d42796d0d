#include "save/rollback.h"

#include "engine/engine.h"
#include "graphics/bmp_writer.h"
#include "save/save_record.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace torvane::save {

// One deflate stream reset for every page: setting one up anew costs more than a page's bytes.
class PageDeflater {
 public:
  PageDeflater() {
    if (deflateInit(&stream_, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("cannot set up deflate");
  }
  ~PageDeflater() { deflateEnd(&stream_); }
  PageDeflater(const PageDeflater&) = delete;
  PageDeflater& operator=(const PageDeflater&) = delete;

  std::vector<uint8_t> deflate(const std::vector<uint8_t>& bytes) {
    deflateReset(&stream_);
    std::vector<uint8_t> out(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
    stream_.next_in = const_cast<Bytef*>(bytes.data());
    stream_.avail_in = static_cast<uInt>(bytes.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    if (::deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("cannot deflate a page");
    out.resize(stream_.total_out);
    out.shrink_to_fit();
    return out;
  }

 private:
  z_stream stream_{};
};

namespace {

void appendNumber(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void appendText(std::vector<uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

// Items 1–81 as the snapshot made them, then item 82: the log as a save made now would write it.
void composePageRecord(Engine& engine, std::vector<uint8_t>& bytes) {
  const std::span<const uint8_t> items = engine.saves.buffer.record();
  bytes.assign(items.begin(), items.end());
  const auto& pages = engine.log.pages;
  appendNumber(bytes, static_cast<int32_t>(pages.size()));
  for (const std::string& page : pages) appendText(bytes, page);
}

size_t pageBytes(const PlayedPage& page) {
  return page.deflated.size() + (page.picture ? page.picture->size() : 0);
}

// Pictures shared with the page before count once.
size_t addedBytes(const PagesPlayed& played, const PlayedPage& page) {
  const bool shared = !played.pages.empty() && page.picture && played.pages.back().picture == page.picture;
  return shared ? page.deflated.size() : pageBytes(page);
}

void dropOldest(PagesPlayed& played) {
  const PlayedPage& oldest = played.pages.front();
  const bool shared = played.pages.size() > 1 && oldest.picture && played.pages[1].picture == oldest.picture;
  played.bytes -= shared ? oldest.deflated.size() : pageBytes(oldest);
  played.pages.pop_front();
}

void keepWithinBudget(PagesPlayed& played) {
  while (played.pages.size() > kPagesKeptAtMost ||
         (played.bytes > kPagesBudgetBytes && played.pages.size() > kPagesKeptAtLeast))
    dropOldest(played);
}

std::shared_ptr<const std::vector<uint8_t>> copiedScreen(Engine& engine, const PagesPlayed& played) {
  if (!engine.saves.buffer.copiedBackground) return nullptr;
  std::vector<uint8_t> picture = graphics::bmp_bytes(engine.graphics.background);
  if (picture.empty()) return nullptr;
  if (!played.pages.empty() && played.pages.back().picture && *played.pages.back().picture == picture)
    return played.pages.back().picture;
  return std::make_shared<const std::vector<uint8_t>>(std::move(picture));
}

std::vector<uint8_t> inflatePage(const PlayedPage& page) {
  std::vector<uint8_t> record(page.recordSize);
  uLongf size = static_cast<uLongf>(record.size());
  if (uncompress(record.data(), &size, page.deflated.data(), static_cast<uLong>(page.deflated.size())) != Z_OK ||
      size != record.size())
    throw std::runtime_error("a page played cannot be inflated");
  return record;
}

}  // namespace

void notePageSeen(Engine& engine) {
  SaveBuffer& buffer = engine.saves.buffer;
  if (buffer.inHistory || buffer.writePosition == 0) return;
  buffer.inHistory = true;
  PagesPlayed& played = engine.saves.pagesPlayed;
  if (!played.deflater) played.deflater = std::make_shared<PageDeflater>();
  composePageRecord(engine, played.scratch);
  PlayedPage page;
  page.deflated = played.deflater->deflate(played.scratch);
  page.recordSize = played.scratch.size();
  page.cursor = buffer.snapshotCursor;
  page.random = buffer.random;
  page.picture = copiedScreen(engine, played);
  played.bytes += addedBytes(played, page);
  played.pages.push_back(std::move(page));
  keepWithinBudget(played);
}

void forgetPagesPlayed(Engine& engine) {
  PagesPlayed& played = engine.saves.pagesPlayed;
  played.pages.clear();
  played.bytes = 0;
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
  const size_t older = pending ? pending->pagesKept : played.pages.size() - (engine.saves.buffer.inHistory ? 1 : 0);
  if (older == 0) return false;
  const size_t target = older - 1;
  const PlayedPage& page = played.pages[target];
  AskedLoad asked;
  asked.saved.record = inflatePage(page);
  const ScriptPosition position = scriptPositionOf(engine.script.buffer, page.cursor);
  appendNumber(asked.saved.record, position.line);
  appendNumber(asked.saved.record, position.statement);
  if (page.picture) asked.saved.picture = *page.picture;
  asked.random = page.random;
  // The page comes back as its save point is reached again, and joins the pages played then.
  asked.pagesKept = target;
  engine.saves.askedLoad = std::move(asked);
  engine.script.resetRequested = true;
  return true;
}

void askLoad(Engine& engine, SavedGame saved) {
  engine.saves.askedLoad = AskedLoad{std::move(saved), std::nullopt, 0};
  engine.script.resetRequested = true;
}

bool carryOutAskedLoad(Engine& engine) {
  if (!engine.saves.askedLoad) return false;
  AskedLoad asked = std::move(*engine.saves.askedLoad);
  engine.saves.askedLoad.reset();
  PagesPlayed& played = engine.saves.pagesPlayed;
  while (played.pages.size() > asked.pagesKept) {
    const PlayedPage& newest = played.pages.back();
    const bool shared = played.pages.size() > 1 && newest.picture && played.pages[played.pages.size() - 2].picture == newest.picture;
    played.bytes -= shared ? newest.deflated.size() : pageBytes(newest);
    played.pages.pop_back();
  }
  if (asked.random) engine.random = *asked.random;
  engine.script.skipMode = false;
  engine.script.autoMode = false;
  loadSavedGame(engine, asked.saved);
  return true;
}

}  // namespace torvane::save
