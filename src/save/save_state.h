#pragma once
// What the save subsystem keeps: the SaveBuffer of the last save point, the settings of the
// save menu, the save folder and the switches of the persistent files.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvane::save {

inline constexpr int kErrorSlot = 999;

// The snapshot of the game at the last save point, in the save file's byte layout.
struct SaveBuffer {
  // Grows as needed and is never shrunk, so a snapshot writes into memory it already has.
  std::vector<uint8_t> storage;
  size_t writePosition = 0;
  int snapshotCursor = 0;
  bool extrasAppended = false;
  // Whether save n.ss goes with a save made now: the background of the save point.
  bool copiedBackground = false;
  // A save point noted but not written yet (see reachSavePoint).
  bool pending = false;
  int pendingCursor = 0;

  std::span<const uint8_t> record() const { return {storage.data(), writePosition}; }
};

// The music items of a saved game. The sound channels will own them; until then they are kept
// here as the record reads and writes them, so a save made elsewhere keeps its music.
struct SavedMusic {
  std::string midiFile;
  bool midiLoop = false;
  std::string waveFile;
  bool waveLoop = false;
  int32_t cdTrack = -1;
  bool cdLoop = false;
  bool mp3Loop = false;
  bool mp3Saved = false;  // mp3save, bgmsave
  std::string mp3File;
  std::string loopIntroFile;
  std::string loopLoopFile;
};

// Preferences of envdata that belong to the sound channels, kept here for the same reason.
struct SoundPreferences {
  bool soundEffectsOn = true;
  bool cdOn = true;
  // Volumes 0 … 100, as the volume queries give them.
  int32_t voiceVolume = 100;
  int32_t effectVolume = 100;
  int32_t musicVolume = 100;
  int32_t bgmDownMode = 0;
};

struct SaveState {
  SaveBuffer buffer;
  int saveSlotCount = 9;  // savenumber
  // savename: save-menu title, load-menu title, the word before each slot number (Shift-JIS).
  std::array<std::string, 3> menuTexts;

  // The save folder, game-relative with '\' separators and no trailing '\'; empty for the game
  // folder itself.
  std::string saveFolder;
  bool saveFolderFromScript = false;  // savedir wins over the folder stored in envdata
  bool globalOn = false;
  bool fileLogOn = false;
  bool labelLogOn = false;
  // envdata and the name logs are written only once they were read, so a run that ends before
  // start-up finished never replaces the player's files with defaults.
  bool startupLoaded = false;

  SavedMusic music;
  SoundPreferences sound;
  std::string sheetName;  // the ButtonSheet's image specification, until the buttons keep it
};

}  // namespace torvane::save
