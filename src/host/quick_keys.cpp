#include "host/quick_keys.h"

#include "base/cp932.h"
#include "base/interface_words.h"
#include "engine/engine.h"
#include "graphics/window_notice.h"
#include "loop/message_pump.h"
#include "save/quick_save.h"
#include "save/rollback.h"

#include <iostream>

namespace torvane::host {

namespace {

// Loads the player asks for are refused, with nothing changed, before the game has started,
// while a movie plays and inside a right-click subroutine, whose button and choice loops a load
// would leave with the routine's return still on the stack.
bool loadsRefused(const Engine& engine) {
  return !engine.script.gameStarted || engine.movie.moviePlaying || engine.subroutines.subroutineEntered;
}


}  // namespace

bool onQuickKey(Engine& engine, const platform::Message& message) {
  if (engine.host.switches.getFunction) return false;
  switch (message.virtualKey) {
    case platform::key::Back:
      stepBackItem(engine);
      return true;
    case platform::key::F1 + 4:
      quickSaveItem(engine);
      return true;
    case platform::key::F1 + 8:
      quickLoadItem(engine);
      return true;
    default:
      return false;
  }
}

void stepBackItem(Engine& engine) {
  if (loadsRefused(engine)) return;
  save::askStepBack(engine);
}

void quickSaveItem(Engine& engine) {
  if (!engine.script.gameStarted || !save::quickSave(engine)) return;
  graphics::showWindowNotice(engine, base::interfaceText("クイックセーブしました"), engine.platform.milliseconds() + kNoticeMs);
}

void quickLoadItem(Engine& engine) {
  if (loadsRefused(engine) || !save::quickSaveExists(engine)) return;
  if (!loop::askYesNo(engine, "クイックロードしますか？", "クイックロード")) return;
  if (std::optional<save::SavedGame> saved = save::readSavedGame(engine, save::quickSaveFiles()))
    save::askLoad(engine, std::move(*saved));
}

void resumeItem(Engine& engine) {
  if (loadsRefused(engine) || !save::resumeSaveExists(engine)) return;
  if (!loop::askYesNo(engine, "前回の続きから再開しますか？", "前回の続き")) return;
  if (std::optional<save::SavedGame> saved = save::readResumeSave(engine)) save::askLoad(engine, std::move(*saved));
}

void resumeAtGameStart(Engine& engine) {
  std::optional<save::SavedGame> saved = save::readResumeSave(engine);
  if (!saved) {
    std::cerr << "torvane: warning: no resume save; the game starts from its beginning\n" << std::flush;
    return;
  }
  save::loadSavedGame(engine, *saved);
  save::forgetPagesPlayed(engine);
}

}  // namespace torvane::host
