#pragma once
// The player's own saves beside the game's slots, in the slots' format: the quick save ("quick.dat",
// with "quick.ss" for a copied screen) and the resume save ("resume.dat", "resume.ss") that an
// orderly end of a run writes and the next run may start from.

#include "save/save_game.h"

namespace torvane {
class Engine;
}

namespace torvane::save {

SaveFileNames quickSaveFiles();
SaveFileNames resumeSaveFiles();

// Writes the last save point to the quick save; the script's getret status stays as it was.
// False when there is no save point yet or the files cannot be written.
bool quickSave(Engine& engine);
bool quickSaveExists(const Engine& engine);

// The resume save ends with a trailer naming the script it was made with, so a save made before
// the script changed is refused even where its position still exists. Written only once a save
// point has been taken since the game last started.
void writeResumeSave(Engine& engine);
bool resumeSaveExists(const Engine& engine);
// The resume save, checked against the script: none without a file; a save made with another
// script is the damaged-save error.
std::optional<SavedGame> readResumeSave(Engine& engine);

}  // namespace torvane::save
