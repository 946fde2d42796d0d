#pragma once
// Saving the last save point into a numbered slot, loading a slot back, and what the slot
// screen and the commands read about a slot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::save {

// What a slot save came to. Before the first save point nothing is saved and nothing is wrong;
// a write that failed says why, for the caller to show.
struct SlotSave {
  bool saved = false;
  std::string problem;  // "cannot write PATH: REASON"; empty unless a write failed
  explicit operator bool() const { return saved; }
};

// Writes the SaveBuffer to save n.dat (with save n.ss for a copied background), followed by
// `trailer` when given (savegame2's "text"*). Sets the getret status: 0 saved, 1 not; a failed
// save leaves the old files as they were.
[[nodiscard]] SlotSave saveGame(Engine& engine, int slot, const std::optional<std::string>& trailer = std::nullopt);

// The warning line for a save whose files could not be written; nothing otherwise.
void warnIfNotWritten(const SlotSave& save);

// The files one saved game lies in, beside the slots: its record and the picture of a copied
// screen.
struct SaveFileNames {
  std::string record;
  std::string picture;
};
SaveFileNames slotFiles(int slot);
// saveGame into files of other names (the quick save, the resume save).
[[nodiscard]] SlotSave saveGameAs(Engine& engine, const SaveFileNames& names, const std::optional<std::string>& trailer = std::nullopt);

// A saved game's bytes, read from its files or kept in memory: the record (items 1–84 and any
// trailer) and the BMP picture that goes with a copied screen (empty when there is none).
struct SavedGame {
  std::vector<uint8_t> record;
  std::vector<uint8_t> picture;
};
// None when there is no record file.
std::optional<SavedGame> readSavedGame(const Engine& engine, const SaveFileNames& names);
// Loads it and continues at its save point. A damaged record or one made with another script
// is a script error.
void loadSavedGame(Engine& engine, const SavedGame& saved);

// Loads slot n and continues at its save point; false (nothing changed) when there is no file.
// A damaged file or one made with another script is a script error; the file is kept.
bool loadGame(Engine& engine, int slot);

// What the slot screen and the commands read about a slot.
bool slotExists(const Engine& engine, int slot);
struct SlotTime {
  int year = 0;  // counted from 1900
  int month = 0;  // 1 … 12
  int day = 0;
  int hour = 0;
  int minute = 0;
};
// The local time save n.dat was last written; none without a file.
std::optional<SlotTime> slotTime(const Engine& engine, int slot);
// The text savegame2 appended; none when the slot has no file or no trailer.
std::optional<std::string> slotTrailer(const Engine& engine, int slot);

}  // namespace torvane::save
