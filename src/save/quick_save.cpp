/*
 * Writes the last save point under fixed names through the same routine the slots use, and reads
 * the resume save back. The resume save carries a hash of the script as its closing text, which
 * readResumeSave works out anew and compares; the quick save carries none.
 */
#include "save/quick_save.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "script/error.h"
#include "script/loader.h"
#include "script/script_state.h"

#include <algorithm>

#include <cstdio>

namespace torvane::save {

namespace {

// 64-bit FNV-1a of the script as its files hold it, in hex. Read from the files again: the
// executor rewrites name brackets inside the ScriptBuffer while the game runs.
std::string scriptFingerprint(const Engine& engine) {
  script::ScriptState fresh;
  script::loadScriptText(engine.files, fresh);
  uint64_t hash = 14695981039346656037ull;
  // Changing the constants, or the order of XOR and multiplication, would make resume saves
  // already on disk fail the comparison.
  for (unsigned char byte : fresh.buffer) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  char text[32];
  // Seven characters, sixteen zero-padded digits and the NUL take 24 of the 32 bytes.
  std::snprintf(text, sizeof text, "script %016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The trailer savegame2 would append with the fingerprint as its text.
std::string fingerprintTrailer(const Engine& engine) { return "\"" + scriptFingerprint(engine) + "\"*"; }

bool endsWith(const std::vector<uint8_t>& bytes, const std::string& tail) {
  // The size is tested first, since a record shorter than the tail would put the start iterator
  // before the vector.
  return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

}  // namespace

SaveFileNames quickSaveFiles() { return {"quick.dat", "quick.ss"}; }
SaveFileNames resumeSaveFiles() { return {"resume.dat", "resume.ss"}; }

bool quickSave(Engine& engine) {
  const int status = engine.returnRegisters.ret_value;
  const SlotSave save = saveGameAs(engine, quickSaveFiles());
  warnIfNotWritten(save);
  // Put back whether or not the save worked; the result goes to the caller instead.
  engine.returnRegisters.ret_value = status;
  return save.saved;
}

bool quickSaveExists(const Engine& engine) {
  return findKeptFile(engine, quickSaveFiles().record, Place::SaveFolder).has_value();
}

void writeResumeSave(Engine& engine) {
  if (!engine.saves.buffer.takenSinceGameStart) return;
  const int status = engine.returnRegisters.ret_value;
  warnIfNotWritten(saveGameAs(engine, resumeSaveFiles(), scriptFingerprint(engine)));
  engine.returnRegisters.ret_value = status;
}

bool resumeSaveExists(const Engine& engine) {
  return findKeptFile(engine, resumeSaveFiles().record, Place::SaveFolder).has_value();
}

std::optional<SavedGame> readResumeSave(Engine& engine) {
  std::optional<SavedGame> saved = readSavedGame(engine, resumeSaveFiles());
  // Without a saved game the script files are not read again.
  if (saved && !endsWith(saved->record, fingerprintTrailer(engine)))
    script::scriptError(base::sjis("セーブデータが壊れています。"), base::sjis("エラー"));
  return saved;
}

}  // namespace torvane::save
