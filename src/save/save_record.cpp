/*
 * Defines the byte layout of a save record and converts engine state to and from it. One set of
 * visit functions walks the state and is instantiated for a writer, a reader that only moves
 * through the bytes and a reader that sets the fields, so the order of items is written down once.
 * A snapshot holds items 1 to 81; log pages and the script position are appended when a save is
 * made. A load walks everything first, then applies the items. Moving, adding or widening an item
 * makes existing records unreadable.
 */
#include "save/save_record.h"

#include "base/byte_reader.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "sound/players.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace torvane::save {

namespace {

// Chooses between copying whole arrays and writing byte by byte; both give the same file.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Sizes of the fixed fields the names and texts of a saved game go back into.
constexpr size_t kNameCapacity = 511;      // image specifications and sprite names
constexpr size_t kFileNameCapacity = 255;  // music files, the window image, the font face

// Appends items in the file's byte layout at the buffer's write position.
class RecordWriter {
 public:
  static constexpr bool kWriting = true;
  // Starts at the buffer's write position, not at 0: this is how appendSaveExtras continues right
  // behind the items of the snapshot.
  explicit RecordWriter(SaveBuffer& buffer)
      : buffer_(buffer), at_(buffer.storage.data() + buffer.writePosition),
        end_(buffer.storage.data() + buffer.storage.size()) {}
  // The buffer learns the new length only here. While a writer lives, the buffer's writePosition
  // is out of date and must not be used to get at the record.
  ~RecordWriter() { buffer_.writePosition = static_cast<size_t>(at_ - buffer_.storage.data()); }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  template <typename T>
  void number(const T& field) {
    // Each number takes four bytes whatever its type, so a bool is stored as 0 or 1 in an int32.
    put(static_cast<int32_t>(field));
  }
  // The capacity is ignored when writing; the parameter is there so that a visit function can make
  // the same call on a writer and a reader.
  void text(const std::string& field, size_t = 0) { putText(field); }
  // Gives back what the file holds: the writer returns the value it just wrote, the reader ignores
  // its argument and returns the one it read. A visit function can so branch on the result in both
  // directions.
  int32_t count(int32_t current) {
    put(current);
    return current;
  }
  bool failed() const { return false; }

  void put(int32_t value) {
    // Unsigned, so that the shifts below are plain bit moves for negative values too: -1 becomes
    // ff ff ff ff, and 258 becomes 02 01 00 00.
    const uint32_t bits = static_cast<uint32_t>(value);
    uint8_t* at = room(4);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
  }
  // The text and its terminating NUL. Names and settings come from the NUL-ended ScriptBuffer,
  // so they hold no NUL of their own.
  void putText(const std::string& text) {
    const size_t length = text.size() + 1;
    std::memcpy(room(length), text.c_str(), length);
  }
  // A variable may hold anything a file or a plug-in gave it: it is written up to a NUL inside,
  // as the reader will see it.
  void putCString(const std::string& text) {
    // "ab", a NUL and "cd" are written as three bytes, "ab" and its NUL. Written at full size, the
    // rest would be taken for the next variable's number.
    const size_t length = std::strlen(text.c_str()) + 1;
    std::memcpy(room(length), text.c_str(), length);
  }
  // Arrays are the bulk of a snapshot: on a little-endian machine their memory is the layout.
  void numbers(std::span<const int32_t> values) {
    if constexpr (kLittleEndian) {
      std::memcpy(room(values.size_bytes()), values.data(), values.size_bytes());
    } else {
      for (int32_t value : values) put(value);
    }
  }
  // A sprite record with one check for room instead of five.
  void textThenFour(const std::string& text, int32_t a, int32_t b, int32_t c, int32_t d) {
    const size_t length = text.size() + 1;
    // Room for the name, its NUL and four numbers: a name of one letter needs 2 + 16 = 18 bytes.
    uint8_t* at = room(length + 16);
    std::memcpy(at, text.c_str(), length);
    const int32_t values[4] = {a, b, c, d};
    if constexpr (kLittleEndian) {
      std::memcpy(at + length, values, sizeof values);
    } else {
      // The position already stands behind all four numbers. Stepping back lets put() fill the
      // same 16 bytes, for which there is room, so the storage cannot move here.
      at_ -= 16;
      for (int32_t value : values) put(value);
    }
  }

 private:
  // The write position lives in the writer while it writes: bytes stored through a pointer could
  // alias the buffer's own fields, which would then be read again after every store.
  uint8_t* room(size_t count) {
    // The pointer returned is good only until the next call, since growing can move the storage.
    if (static_cast<size_t>(end_ - at_) < count) grow(count);
    uint8_t* at = at_;
    at_ += count;
    return at;
  }
  void grow(size_t count) {
    std::vector<uint8_t>& storage = buffer_.storage;
    // The offset is taken before the resize, because both pointers may dangle after it. Storage at
    // least doubles, which keeps growth rare: full at 10000 bytes and asked for 100, it becomes
    // 20000, the larger of that and 14196. Empty and asked for 4, it becomes 4100, where doubling
    // alone would give 0.
    const size_t used = static_cast<size_t>(at_ - storage.data());
    storage.resize(std::max(storage.size() * 2, used + count + 4096));
    at_ = storage.data() + used;
    end_ = storage.data() + storage.size();
  }

  SaveBuffer& buffer_;
  uint8_t* at_;
  uint8_t* end_;
};

// Reads items back. With Apply the fields are set; without, the bytes are only walked through,
// which checks a file before anything changes.
template <bool Apply>
class RecordReader {
 public:
  static constexpr bool kWriting = false;
  explicit RecordReader(std::span<const uint8_t> bytes) : reader_(bytes) {}

  template <typename T>
  void number(T& field) {
    // Read before the test of Apply, because reading also moves the position: a walk that skipped
    // it would lose its place. For a bool, any non-zero number counts as true.
    const int32_t value = get();
    if constexpr (!Apply) return;
    else if constexpr (std::is_same_v<T, bool>) field = value != 0;
    else field = static_cast<T>(value);
  }
  void text(std::string& field, size_t capacity) {
    // The position moves behind the whole text even when the field keeps only the start of it, so
    // an overlong name does not shift the items after it.
    std::string_view value = reader_.cString();
    if constexpr (Apply) field = base::truncateSjis(std::string(value), capacity);
  }
  int32_t count(int32_t) { return get(); }
  void numbers(std::span<int32_t> values) {
    for (int32_t& value : values) number(value);
  }
  // Either the bytes ran out or a visit function met a value it could not go on from. It is not
  // tested after each item, so values read before the test may mean nothing and must not be relied
  // on.
  bool failed() const { return broken_ || reader_.overrun(); }
  size_t position() const { return reader_.position(); }

  int32_t get() { return reader_.i32le(); }
  std::string getText() { return std::string(reader_.cString()); }
  void markBroken() { broken_ = true; }

 private:
  base::ByteReader reader_;
  bool broken_ = false;
};

template <typename Io>
void visitWindowItems(Io& io, Engine& engine) {
  text::TextState& text = engine.text;
  text::TextWaitState& waits = engine.waits;
  graphics::EffectSlot& windowEffect = engine.graphics.effects.windowEffect;
  io.number(text.bold);                                        // 2
  io.number(text.shadow);                                      // 3
  // A local copy, so that the same call serves both directions: a save writes the length of the
  // page, a load reads the number and drops it. It must still be read, to keep the later items in
  // step.
  int32_t currentPageLength = static_cast<int32_t>(engine.log.current.size());
  io.number(currentPageLength);                                // 4
  io.number(engine.ui.menu.rightClickEnabled);                 // 5: rmode
  // Blue comes before green in the file. Putting them in the usual order would swap the two
  // colours in existing records.
  io.number(text.colour.red);                                  // 6
  io.number(text.colour.blue);                                 // 7
  io.number(text.colour.green);                                // 8
  io.text(waits.cursors[0].specification, kNameCapacity);      // 9
  io.text(waits.cursors[1].specification, kNameCapacity);      // 10
  io.number(windowEffect.kind);                                // 11
  io.number(windowEffect.duration);                            // 12
  io.text(windowEffect.image, kNameCapacity);                  // 13
  // The order in these lists is the order in the file, not that of the declarations.
  for (int* field : {&text.textLeft, &text.textTop, &text.charsPerLine, &text.lineCount, &text.fontWidth,
                     &text.fontHeight, &text.pitchX, &text.pitchY})
    io.number(*field);                                         // 14–21
  io.number(text.windowColour);                                // 22
  io.number(text.textSpeed);                                   // 23
  for (int* field : {&text.windowLeft, &text.windowTop, &text.windowRight, &text.windowBottom})
    io.number(*field);                                         // 24–27
  io.text(text.windowImageFile, kFileNameCapacity);            // 28
  // Stored by property, not by cursor: both relative flags, then both x offsets, then both y
  // offsets. The characters in visitSceneItems follow the same scheme, while sprites are stored
  // one whole sprite after another.
  for (auto& cursor : waits.cursors) io.number(cursor.relative);  // 29–30
  for (auto& cursor : waits.cursors) io.number(cursor.offsetX);   // 31–32
  for (auto& cursor : waits.cursors) io.number(cursor.offsetY);   // 33–34
}

template <typename Io>
void visitSceneItems(Io& io, Engine& engine) {
  graphics::GraphicsState& graphics = engine.graphics;
  io.text(graphics.bg_name, kNameCapacity);                                    // 35
  for (auto& character : graphics.characters) io.text(character.name, kNameCapacity);  // 36–38
  for (auto& character : graphics.characters) io.number(character.x);        // 39–41
  for (auto& character : graphics.characters) io.number(character.y);        // 42–44
  for (auto& character : graphics.characters) io.number(character.surface.cell);  // 45–47
  // A named string lets the choice below yield a reference, so a snapshot does not copy each
  // sprite's name.
  static const std::string kNoName;
  for (graphics::SpriteSlot& sprite : graphics.sprites) {                     // 48
    // The text-log sprite is the lookback's own; a loaded game must not bring it back.
    if constexpr (Io::kWriting) {
      // Only the name is blanked; the four numbers are still written, so each sprite keeps the
      // same number of fields. The reader's calls below must follow this order: name, x, y,
      // visible, cell.
      io.textThenFour(sprite.name == "bklg" ? kNoName : sprite.name, sprite.x, sprite.y, sprite.visible,
                      sprite.surface.cell);
    } else {
      io.text(sprite.name, kNameCapacity);
      io.number(sprite.x);
      io.number(sprite.y);
      io.number(sprite.visible);
      io.number(sprite.surface.cell);
    }
  }
}

template <typename Io>
void visitVariables(Io& io, Engine& engine) {
  script::VariableStore& variables = engine.variables;
  // Only variables below the global border are in a record. Their count is not stored: the reader
  // takes it from the running script, and with another border it would read every later item from
  // the wrong bytes.
  for (int n = 0; n < engine.script.globalBorder; ++n) {       // 49
    if constexpr (Io::kWriting) {
      io.put(variables.getNum(n));
      io.putCString(variables.getStr(n));
    } else {
      // Two separate statements keep the order of the reads fixed, number before text. Both are
      // read during a mere check too; only setting them is left out.
      int32_t number = io.get();
      std::string text = io.getText();
      if constexpr (std::is_same_v<Io, RecordReader<true>>) {
        variables.setNum(n, number);
        variables.setStr(n, std::move(text));
      }
    }
  }
}

template <typename Io>
void visitCallStack(Io& io, Engine& engine) {
  script::CallStack& stack = engine.callStack;                 // 50
  const int32_t depth = io.count(stack.depth());
  // Tested before the entries are touched, as they go into an array of exactly kCapacity. Without
  // a usable depth the place of the next item is unknown, so the reader is marked broken.
  if (depth < 0 || depth > script::CallStack::kCapacity) {
    if constexpr (!Io::kWriting) io.markBroken();
    return;
  }
  if constexpr (Io::kWriting) {
    for (int32_t i = 0; i < depth; ++i) io.put(stack.entries()[static_cast<size_t>(i)]);
  } else {
    std::array<int32_t, script::CallStack::kCapacity> entries{};
    for (int32_t i = 0; i < depth; ++i) entries[static_cast<size_t>(i)] = io.get();
    // The stack is replaced in one step, after all its entries have been read.
    if constexpr (std::is_same_v<Io, RecordReader<true>>) stack.restore(entries, depth);
  }
}

// A save writes the music that plays; a load reads it aside, to start it once the scene is back.
template <typename Io>
sound::MusicState& musicOf(Engine& engine) {
  if constexpr (Io::kWriting) return engine.sound.music;
  else return engine.saves.loadedMusic;
}

template <typename Io>
void visitFilterAndMusicItems(Io& io, Engine& engine) {
  graphics::DisplaySettings& display = engine.graphics.display;
  sound::MusicState& music = musicOf<Io>(engine);
  io.number(display.mono_on);                                  // 51
  io.number(display.mono_colour[0]);                           // 52: blue
  io.number(display.mono_colour[1]);                           // 53: green
  io.number(display.mono_colour[2]);                           // 54: red
  io.number(display.nega_mode);                                // 55
  io.text(music.midiFile, kFileNameCapacity);                  // 56
  io.text(music.waveFile, kFileNameCapacity);                  // 57
  io.number(music.cdTrack);                                    // 58
  io.number(music.midiLoop);                                   // 59
  io.number(music.waveLoop);                                   // 60
  io.number(music.cdLoop);                                     // 61
  io.number(music.mp3Loop);                                    // 62
  io.number(music.mp3Saved);                                   // 63
  // Always present, so the items after it never shift; only kept when item 63 says so, and never
  // the name of a voice on the music player.
  std::string mp3File = music.mp3Saved && !(Io::kWriting && sound::mp3VoicePlaying(engine)) ? music.mp3File : std::string();
  // Passed through a local, so a save can write an empty name without changing the music state
  // that is in use.
  io.text(mp3File, kFileNameCapacity);                         // 64
  // By now item 63 from this record has set mp3Saved, so the choice goes by the file, not by the
  // previous load.
  if constexpr (std::is_same_v<Io, RecordReader<true>>) music.mp3File = music.mp3Saved ? mp3File : std::string();
}

// Each overlay record holds its numbers in file order, so a snapshot copies the tables whole.
constexpr bool kOverlaysInFileLayout =
    kLittleEndian && sizeof(graphics::Bar) == 7 * sizeof(int32_t) && offsetof(graphics::Bar, colour) == 24 &&
    sizeof(graphics::Number) == 6 * sizeof(int32_t) && offsetof(graphics::Number, colour) == 20;

template <typename Io>
void visitOverlays(Io& io, Engine& engine) {
  graphics::Overlays& overlays = engine.graphics.overlays;
  // The size and the place of the last field decide whether the tables can be copied: a bar is 7 ×
  // 4 = 28 bytes with its colour at 24. Two earlier fields swapped in the declaration would still
  // pass, so their order in Bar and Number is part of the file format and must match the loops
  // below.
  if constexpr (Io::kWriting && kOverlaysInFileLayout) {
    io.numbers({reinterpret_cast<const int32_t*>(overlays.bars.data()), overlays.bars.size() * 7});        // 67
    io.numbers({reinterpret_cast<const int32_t*>(overlays.numbers.data()), overlays.numbers.size() * 6});  // 68
    return;
  }
  for (graphics::Bar& bar : overlays.bars)                     // 67
    for (int32_t* field : {&bar.value, &bar.x, &bar.y, &bar.w, &bar.h, &bar.max, &bar.colour}) io.number(*field);
  for (graphics::Number& number : overlays.numbers)            // 68
    for (int32_t* field : {&number.value, &number.x, &number.y, &number.char_w, &number.char_h, &number.colour})
      io.number(*field);
}

template <typename Io>
void visitItems(Io& io, Engine& engine) {
  const int32_t version = io.count(kRecordVersion);            // 1
  // No writer gives a negative version: read on, the items would be taken from the wrong bytes.
  if constexpr (!Io::kWriting) {
    // The walk ends here with the reader marked broken, and checkRecord then refuses the record.
    if (version < 0) {
      io.markBroken();
      return;
    }
  }
  visitWindowItems(io, engine);
  visitSceneItems(io, engine);
  visitVariables(io, engine);
  visitCallStack(io, engine);
  visitFilterAndMusicItems(io, engine);
  io.number(engine.text.eraseMode);                            // 65
  io.number(engine.text.textMode);                             // 66
  // In a record of version 0, item 69 follows item 66 directly.
  if (version > 0) visitOverlays(io, engine);
  io.number(engine.text.menuSpeed);                            // 69
  io.number(engine.graphics.sceneSettings.sprites_hidden);     // 70
  io.number(engine.log.logEnabled);                            // 71
  io.text(engine.ui.buttons.sheetName, kNameCapacity);         // 72
  // Array sizes are not stored either: the elements are read into the arrays as the running script
  // has them, so these must be the same as when the game was saved.
  for (script::ArrayRecord& array : engine.variables.arrays()) io.numbers(array.elements);  // 73
  io.number(engine.graphics.effects.effect_speed);             // 74
  io.number(engine.text.keepForCharacters);                    // 75
  io.text(musicOf<Io>(engine).loopIntroFile, kFileNameCapacity);  // 76
  io.text(musicOf<Io>(engine).loopLoopFile, kFileNameCapacity);   // 77
  io.number(engine.text.rubyOn);                               // 78
  io.number(engine.text.ruby.width);                           // 79
  io.number(engine.text.ruby.height);                          // 80
  io.text(engine.text.ruby.face, kFileNameCapacity);           // 81
}

}  // namespace

void takeSnapshot(Engine& engine) {
  SaveBuffer& buffer = engine.saves.buffer;
  buffer.pending = false;
  // Only the position goes back to the start. The storage keeps its size, so later snapshots
  // seldom allocate, and its size says nothing about the length of the record.
  buffer.writePosition = 0;
  // Kept as a plain offset; turning it into line and statement needs a walk through the script,
  // which appendSaveExtras does only for a real save.
  buffer.snapshotCursor = engine.script.cursor;
  buffer.extrasAppended = false;
  // Remembered with the snapshot, because writeSlot may run later, when the background has another
  // name.
  buffer.copiedBackground = engine.graphics.bg_name == "*bgcpy";
  buffer.random = engine.random;
  buffer.inHistory = false;
  buffer.takenSinceGameStart = true;
  RecordWriter writer(buffer);
  visitItems(writer, engine);
}

// Takes the snapshot now or only notes where it belongs. Putting it off is sound only as long as
// nothing a snapshot reads has changed: takePendingSnapshot has to run before such a change, and
// saveGameAs runs it before saving.
void reachSavePoint(Engine& engine, bool statementLeavesPageEmpty) {
  SaveBuffer& buffer = engine.saves.buffer;
  if (!statementLeavesPageEmpty || buffer.eager) {
    takeSnapshot(engine);
    return;
  }
  buffer.pending = true;
  buffer.pendingCursor = engine.script.cursor;
}

void takePendingSnapshot(Engine& engine) {
  SaveBuffer& buffer = engine.saves.buffer;
  if (!buffer.pending) return;
  const int cursor = engine.script.cursor;
  // Only the cursor is set back to the save point; all other state is recorded as it is now. The
  // real cursor returns afterwards, so the script goes on where it was.
  engine.script.cursor = buffer.pendingCursor;
  takeSnapshot(engine);
  engine.script.cursor = cursor;
}

void appendSaveExtras(Engine& engine) {
  SaveBuffer& buffer = engine.saves.buffer;
  // Saving twice from one save point must not append the pages a second time. The next snapshot
  // clears the flag and writes over the old extras.
  if (buffer.extrasAppended) return;
  RecordWriter writer(buffer);
  const auto& pages = engine.log.pages;
  writer.put(static_cast<int32_t>(pages.size()));              // 82
  for (const std::string& page : pages) writer.putText(page);
  // Line and statement, unlike a byte offset, still fit after the script is edited, as long as no
  // line is added or removed before this one and no statement before it on the same line.
  ScriptPosition position = scriptPositionOf(engine.script.buffer, buffer.snapshotCursor);
  writer.put(position.line);                                   // 83
  writer.put(position.statement);                              // 84
  buffer.extrasAppended = true;
}

ScriptPosition scriptPositionOf(const std::string& script, int offset) {
  ScriptPosition position;
  const int end = std::min(offset, static_cast<int>(script.size()));
  int lineStart = 0;
  // A byte-wise search is enough for Shift-JIS text: second bytes begin at 0x40, above both the
  // newline and the colon.
  for (int at = 0; at < end; ++at) {
    if (script[static_cast<size_t>(at)] == '\n') {
      ++position.line;
      lineStart = at + 1;
    }
  }
  // Starts at the offset itself, so a cursor resting on a colon counts as past it: offset 5 in the
  // example also gives statement 2. An offset at the end of the script has no byte to look at,
  // hence the bound in the test.
  for (int at = end; at >= lineStart; --at) {
    if (at < static_cast<int>(script.size()) && script[static_cast<size_t>(at)] == ':') ++position.statement;
  }
  return position;
}

std::optional<int> offsetOfPosition(const std::string& script, ScriptPosition position) {
  if (position.line < 0 || position.statement < 0) return std::nullopt;
  size_t at = 0;
  for (int32_t line = 0; line < position.line; ++line) {
    size_t newline = script.find('\n', at);
    if (newline == std::string::npos) return std::nullopt;
    at = newline + 1;
  }
  for (int32_t statement = 0; statement < position.statement; ++statement) {
    // The length is given because the NUL is one of the characters looked for; without it the set
    // would end before the NUL. Meeting a newline or NUL first means that the line has fewer
    // statements than the record asks for.
    size_t stop = script.find_first_of(std::string_view(":\n\0", 3), at);
    if (stop == std::string::npos || script[stop] != ':') return std::nullopt;
    at = stop + 1;
  }
  // The end of the script is no place a page can begin: the script was cut since the save.
  if (at >= script.size() || script[at] == '\0') return std::nullopt;
  return static_cast<int>(at);
}

std::optional<CheckedRecord> checkRecord(Engine& engine, std::span<const uint8_t> bytes) {
  // The engine is needed only for its sizes, such as the border and the arrays; this reader sets
  // none of its fields.
  RecordReader<false> reader(bytes);
  visitItems(reader, engine);
  CheckedRecord record;
  record.extrasStart = reader.position();
  const int32_t pageCount = reader.get();
  if (pageCount < 0) return std::nullopt;
  // The log keeps its newest pages only; a damaged count cannot make the list grow without end.
  const size_t kept = static_cast<size_t>(std::max(engine.log.maxPages, 0));
  // The test for failure ends the loop once the bytes run out, however large the count. With two
  // pages kept, the third one read pushes out the first; with none kept, each page is dropped as
  // soon as it is read.
  for (int32_t page = 0; page < pageCount && !reader.failed(); ++page) {
    record.logPages.push_back(base::truncateSjis(reader.getText(), text::kLogPageCapacity - 1));
    if (record.logPages.size() > kept) record.logPages.pop_front();
  }
  ScriptPosition position;
  position.line = reader.get();
  position.statement = reader.get();
  // One test covers the items, the pages and the position. Bytes left over are no error, since a
  // trailer may follow item 84.
  if (reader.failed()) return std::nullopt;
  // A position this script does not have also refuses the record, before any field has been set.
  std::optional<int> cursor = offsetOfPosition(engine.script.buffer, position);
  if (!cursor) return std::nullopt;
  record.cursor = *cursor;
  return record;
}

// Does not test for failure: the same bytes must have passed checkRecord first, with the same
// script. It stops before the log pages and the position, which the caller takes from the checked
// record.
void readRecordItems(Engine& engine, std::span<const uint8_t> bytes) {
  RecordReader<true> reader(bytes);
  visitItems(reader, engine);
}

}  // namespace torvane::save
