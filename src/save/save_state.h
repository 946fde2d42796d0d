#pragma once
// What the save subsystem keeps: the SaveBuffer of the last save point, the settings of the
// save menu, the save folder and the switches of the persistent files.

#include "base/minstd_random.h"
#include "save/rollback.h"
#include "sound/sound_state.h"

#include <array>
#include <cstdint>
#include <optional>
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
  // Every save point writes its snapshot at once: the reference the deferred ones must equal.
  bool eager = false;
  // A save point noted but not written yet (see reachSavePoint).
  bool pending = false;
  int pendingCursor = 0;
  // The random generator at the save point: a step back restores it with the rest.
  base::MinStdRandom random;
  // Whether the pages played hold this snapshot yet (see notePageSeen).
  bool inHistory = true;
  // A snapshot was taken since the game last started at *start: the player is past its title.
  bool takenSinceGameStart = false;

  std::span<const uint8_t> record() const { return {storage.data(), writePosition}; }
};

struct SaveState {
  SaveBuffer buffer;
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

  PagesPlayed pagesPlayed;
  // A load the player asked for at a wait, carried out in place of a reset (see rollback.h).
  std::optional<AskedLoad> askedLoad;

  // The music a load read from the record, started again once the scene is back.
  sound::MusicState loadedMusic;
};

}  // namespace torvane::save
