/*
 * Turns the last save point into a slot's files and brings such files back into the running
 * engine. Saving completes the engine's SaveBuffer, adds a trailer if asked, and writes it with a
 * picture when the background was a copied screen. Loading checks the whole record before anything
 * changes, then sets the fields and rebuilds what hangs on them: cursors, page, background,
 * sprites and music. A fresh snapshot then makes the loaded position the current save point. The
 * slot queries read the files alone and leave the engine untouched.
 */
#include "save/save_game.h"

#include "base/cp932.h"
#include "base/rgb.h"
#include "base/scoped_value.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "graphics/bmp_writer.h"
#include "graphics/compose.h"
#include "graphics/draw.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "save/save_files.h"
#include "save/rollback.h"
#include "save/save_record.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/lexer.h"
#include "sound/players.h"
#include "text/text_log.h"
#include "text/text_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace torvane::save {

using base::sjis;

namespace {

constexpr const char* kDefaultCursors[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

void setStatus(Engine& engine, bool saved) { engine.returnRegisters.ret_value = saved ? 0 : 1; }

// A slot is saved whole or not at all: the picture of a copied screen and the record replace
// the old pair together. The picture goes first, so a crash between the two renames never
// leaves a record of a copied screen without its picture. An error text, empty when saved.
std::string writeSlot(Engine& engine, const SaveFileNames& names, std::span<const uint8_t> record) {
  if (!engine.saves.buffer.copiedBackground) {
    std::string problem = writeKeptFile(engine, names.record, Place::SaveFolder, record);
    // The old picture goes only after the new record is in place, so a failed write keeps the old
    // pair. A picture left behind by a crash here does no harm: this record's background name is
    // not "*bgcpy", so reloadBackground does not use it.
    if (problem.empty()) removeKeptFile(engine, names.picture, Place::SaveFolder);
    return problem;
  }
  std::vector<uint8_t> picture = graphics::bmpBytes(engine.graphics.background);
  // Tested before anything is staged, so the slot's old files stay as they were.
  if (picture.empty()) return "cannot write " + names.picture + ": the copied background is not a 24-bit image";
  const KeptFileBytes files[] = {{names.picture, picture}, {names.record, record}};
  return writeKeptFiles(engine, Place::SaveFolder, files);
}

// During a load only the click cursors fall back to a placeholder for a missing image.
void reloadClickCursors(Engine& engine) {
  base::ScopedValue placeholders(engine.graphics.loader.dummyOnMissing, true);
  // An empty first cursor puts both back to their defaults; when only the second is empty, only
  // the second gets its default. The specification itself stays empty, so a later snapshot writes
  // it empty again.
  const bool defaults = engine.waits.cursors[0].specification.empty();
  for (size_t entry = 0; entry < 2; ++entry) {
    text::ClickCursor& cursor = engine.waits.cursors[entry];
    // The two arms differ in type, so the result is a temporary string. Binding it to a const
    // reference keeps it alive to the end of the loop body.
    const std::string& specification =
        defaults || cursor.specification.empty() ? kDefaultCursors[entry] : cursor.specification;
    graphics::reset(cursor.image);
    graphics::load_image(engine, cursor.image, specification);
  }
}

void startFreshPage(Engine& engine) {
  text::TextState& text = engine.text;
  text.column = 0;
  text.line = 0;
  text.beginShownPage();
  text::pageLayers(engine).clear();
  text.shown = false;
  engine.graphics.display.layerVisible = false;
  // The old image is dropped first, so a window drawn in a colour does not keep it. An image file
  // counts only while the window colour is -1.
  text.windowImage = {};
  if (!text.windowImageFile.empty() && text.windowColour == -1)
    graphics::load_image(engine, text.windowImage, text.windowImageFile);
}

bool loadScreenshot(Engine& engine, std::span<const uint8_t> picture) {
  if (picture.empty()) return false;
  // Decoded into a local first: a picture that is damaged, not 24-bit or not the size of the
  // screen leaves the background as it was.
  graphics::Surface image;
  if (!graphics::load_bmp_memory(image, picture).empty() || image.bitsPerPixel != 24 ||
      image.width != engine.script.screenWidth || image.height != engine.script.screenHeight)
    return false;
  graphics::takeImage(engine.graphics.background, std::move(image));
  return true;
}

void reloadBackground(Engine& engine, std::span<const uint8_t> picture) {
  graphics::GraphicsState& graphics = engine.graphics;
  graphics::Surface& background = graphics.background;
  const std::string name = graphics.bg_name;
  // A blank screen comes before the choice below, so an empty name and "black" need no branch of
  // their own.
  graphics::create_blank(background, engine.script.screenWidth, engine.script.screenHeight, 24);
  background.spec.clear();
  background.trans_mode = graphics::kCopy;
  background.cell_count = 1;
  background.cell = 0;
  if (name == "*bgcpy") {
    loadScreenshot(engine, picture);  // without its picture the copied screen is black
  } else if (name.size() >= 7 && name[0] == '#') {
    // "#ff0000" hands "ff0000" to parseColor. A shorter name such as "#fff" fails the length test
    // and is treated as an image file in the last branch.
    const base::Rgb colour = base::splitRgb(script::parseColor(name.c_str() + 1));
    graphics::fill(background, colour.red, colour.green, colour.blue);
  } else if (name == "white") {
    graphics::fill(background, 255, 255, 255);
  } else if (!name.empty() && name != "black") {
    graphics::loadBackgroundImage(engine, name);
  }
}

// The saved cell, kept inside the image that was loaded.
void reloadImage(Engine& engine, graphics::Surface& surface, const std::string& name) {
  // Read before the image is loaded, since loading may set the cell anew. A saved cell 5 in an
  // image of 3 cells becomes 2; with a cell count of 0 the inner max keeps the upper bound at 0,
  // as clamp needs a range that is not reversed.
  const int cell = surface.cell;
  if (name.empty()) {
    graphics::release(surface);
    surface.spec.clear();
    return;
  }
  graphics::load_image(engine, surface, name);
  surface.cell = std::clamp(cell, 0, std::max(surface.cell_count - 1, 0));
}

void reloadScene(Engine& engine) {
  graphics::GraphicsState& graphics = engine.graphics;
  for (graphics::CharacterSlot& character : graphics.characters)
    reloadImage(engine, character.surface, character.name);
  for (int number = 0; number < graphics::kSpriteCount; ++number) {
    reloadImage(engine, graphics.sprites[static_cast<size_t>(number)].surface,
                graphics.sprites[static_cast<size_t>(number)].name);
    graphics::noteSpriteImage(engine, number);
  }
  const std::string& sheet = engine.ui.buttons.sheetName;
  if (!sheet.empty()) graphics::load_image(engine, graphics.buttonSheet, sheet);
}

void callLoadSubroutine(Engine& engine) {
  const script::Subroutines& subroutines = engine.subroutines;
  if (!subroutines.loadGosubOn) return;
  // The loaded position is pushed before the jump, so a return from the subroutine goes on at the
  // save point.
  engine.callStack.push(engine.script.cursor, "gosub文のせいでスタックが溢れました。");
  script::jumpToLabel(engine, subroutines.loadGosubLabel);
}

}  // namespace

SaveFileNames slotFiles(int slot) { return {slotFileName(slot), screenshotFileName(slot)}; }

SlotSave saveGame(Engine& engine, int slot, const std::optional<std::string>& trailer) {
  return saveGameAs(engine, slotFiles(slot), trailer);
}

SlotSave saveGameAs(Engine& engine, const SaveFileNames& names, const std::optional<std::string>& trailer) {
  // The last save point may only have been noted so far. The snapshot has to come before the test
  // for an empty buffer, or a first save point still pending would count as none.
  takePendingSnapshot(engine);
  // Before the first save point there is nothing to save, and a slot must not be replaced by
  // a record that cannot be loaded.
  if (engine.saves.buffer.writePosition == 0) {
    setStatus(engine, false);
    return {};
  }
  // The extras come before the span is taken: appending can move the storage, which would leave
  // the span pointing at freed memory.
  appendSaveExtras(engine);
  const std::span<const uint8_t> record = engine.saves.buffer.record();
  std::vector<uint8_t> withTrailer;
  if (trailer) {
    // The trailer goes into a copy, not into the buffer, so the next save from the same save point
    // does not carry it along. The text abc adds the six bytes "abc"* to the end.
    withTrailer.assign(record.begin(), record.end());
    withTrailer.push_back('"');
    withTrailer.insert(withTrailer.end(), trailer->begin(), trailer->end());
    withTrailer.push_back('"');
    withTrailer.push_back('*');
  }
  std::string problem = writeSlot(engine, names, trailer ? std::span<const uint8_t>(withTrailer) : record);
  setStatus(engine, problem.empty());
  // The members are initialised from left to right, so empty() is asked before the text is moved
  // away.
  return {problem.empty(), std::move(problem)};
}

void warnIfNotWritten(const SlotSave& save) {
  if (!save.problem.empty()) base::warn(save.problem);
}

bool loadGame(Engine& engine, int slot) {
  std::optional<SavedGame> saved = readSavedGame(engine, slotFiles(slot));
  if (!saved) return false;
  loadSavedGame(engine, *saved);
  forgetPagesPlayed(engine);
  return true;
}

std::optional<SavedGame> readSavedGame(const Engine& engine, const SaveFileNames& names) {
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, names.record, Place::SaveFolder);
  if (!bytes) return std::nullopt;
  SavedGame saved{std::move(*bytes), {}};
  // Only a record of a copied screen reads its picture; without it the screen comes back black.
  if (std::optional<std::vector<uint8_t>> picture = readKeptFile(engine, names.picture, Place::SaveFolder))
    saved.picture = std::move(*picture);
  return saved;
}

void loadSavedGame(Engine& engine, const SavedGame& saved) {
  const std::vector<uint8_t>& bytes = saved.record;
  // A full walk that sets nothing: a damaged record is found while the running game is still
  // whole. The lines below use the result without a further test, so they count on scriptError not
  // returning.
  std::optional<CheckedRecord> record = checkRecord(engine, bytes);
  if (!record) script::scriptError(sjis("セーブデータが壊れています。"), sjis("エラー"));
  sound::stopAllSoundAtOnce(engine);
  // The old log has to go before the loaded pages are added, or they would be cleared with it.
  text::clearLog(engine);
  readRecordItems(engine, bytes);
  for (std::string& page : record->logPages) engine.log.pages.push_back(std::move(page));
  engine.script.cursor = record->cursor;
  reloadClickCursors(engine);
  startFreshPage(engine);
  reloadBackground(engine, saved.picture);
  reloadScene(engine);
  sound::restartMusic(engine, engine.saves.loadedMusic);
  graphics::compose(engine);
  graphics::showInstantly(engine);
  // Taken after the cursor is set and before the load subroutine is entered. Later, the snapshot
  // would hold the subroutine's position and the extra entry on the call stack.
  takeSnapshot(engine);
  callLoadSubroutine(engine);
}

bool slotExists(const Engine& engine, int slot) {
  return findKeptFile(engine, slotFileName(slot), Place::SaveFolder).has_value();
}

std::optional<SlotTime> slotTime(const Engine& engine, int slot) {
  std::optional<std::filesystem::path> path = findKeptFile(engine, slotFileName(slot), Place::SaveFolder);
  struct stat status {};
  // The file can vanish between the lookup and this call; that too counts as no file.
  if (!path || ::stat(path->c_str(), &status) != 0) return std::nullopt;
  std::tm local{};
  if (!::localtime_r(&status.st_mtime, &local)) return std::nullopt;
  // tm_mon runs from 0 to 11, hence the + 1. The year stays as tm gives it: 2024 is 124.
  return SlotTime{local.tm_year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::optional<std::string> slotTrailer(const Engine& engine, int slot) {
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, slotFileName(slot), Place::SaveFolder);
  // The shortest trailer is ""*, three bytes, and gives an empty text.
  if (!bytes || bytes->size() < 3 || bytes->back() != '*') return std::nullopt;
  const std::vector<uint8_t>& file = *bytes;
  const size_t close = file.size() - 2;
  // Walks back from the byte before the closing quote to the opening one. With "abc"* at the end,
  // the search passes c, b and a, stops at the quote before them and returns abc. The test comes
  // before the decrement, so index 0 is still looked at and the unsigned index does not wrap
  // inside the loop.
  for (size_t at = file.size() - 2; at-- > 0;) {
    if (file[at] != '"') continue;
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(at + 1);
    const auto end = std::find(start, file.begin() + static_cast<std::ptrdiff_t>(close + 1), '"');
    return std::string(start, end);
  }
  return std::nullopt;  // no opening quote before the start of the file
}

}  // namespace torvane::save
