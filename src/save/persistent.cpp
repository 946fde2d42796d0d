/*
 * Turns engine state into the bytes of the files that outlive a run, and turns them back at
 * start-up. Saving goes through one helper that compares before it writes; loading reads values by
 * position, so each writer and its reader must agree on order. The loaders also depend on each
 * other: loadEnvironmentFolder has to supply the save folder before files in Place::SaveFolder are
 * read, and loadEnvironment later raises startupLoaded, which saveGlobalData checks.
 */
#include "save/persistent.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/cp932.h"
#include "base/sjis_text.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "sound/players.h"
#include "sound/cd_player.h"
#include "host/menu_state.h"
#include "loop/menu_ids.h"
#include "loop/message_pump.h"
#include "save/save_files.h"

#include <algorithm>

namespace torvane::save {

using base::sjis;

namespace {

constexpr const char* kGlobalsFile = "gloval.sav";
constexpr const char* kReadFlagsFile = "kidoku.dat";
constexpr const char* kEnvironmentFile = "envdata";
constexpr const char* kFileLogFile = "Torvflog.dat";
constexpr const char* kLabelLogFile = "Torvllog.dat";
constexpr size_t kFaceCapacity = 255;
constexpr size_t kFolderCapacity = 255;
// envdata keeps an auto-mode time of 0 as this, since 0 there means "the script's own".
constexpr int32_t kStoredZeroAutoTime = 99999;

// A value cut off by the end of the file counts as missing.
int32_t wholeI32(base::ByteReader& reader) { return reader.remaining() >= 4 ? reader.i32le() : (reader.skip(4), 0); }

// These files are written at every end of a run, most often with the bytes read at its start: a
// file that already holds them is left as it is, which spares the synchronised write.
void write(Engine& engine, const char* name, Place place, std::span<const uint8_t> bytes) {
  const std::optional<std::vector<uint8_t>> kept = readKeptFile(engine, name, place);
  // The four-iterator form of std::equal compares lengths too, so a kept file that is only the
  // beginning of the new bytes is still rewritten.
  if (kept && std::equal(kept->begin(), kept->end(), bytes.begin(), bytes.end())) return;
  std::string problem = writeKeptFile(engine, name, place, bytes);
  // A failure only warns, so the caller still goes on to its remaining files.
  if (!problem.empty()) base::warn(problem);
}

// Each variable from globalBorder up gives its number, then its string. No index or count is
// stored, so loadGlobals has to walk the same range: with a border of 200 the first pair belongs
// to variable 200, and another border would give it to another variable.
std::vector<uint8_t> globalsBytes(const Engine& engine) {
  std::vector<uint8_t> bytes;
  for (int n = engine.script.globalBorder; n < script::kVariableCount; ++n) {
    base::appendI32le(bytes, engine.variables.getNum(n));
    base::appendCString(bytes, engine.variables.getStr(n));
  }
  return bytes;
}

// The order of these fourteen values is the file format. A value moved or inserted here but not in
// parseEnvironment would shift everything after it.
std::vector<uint8_t> environmentBytes(const Engine& engine) {
  const sound::SoundState& sound = engine.sound;
  const text::TextState& text = engine.text;
  std::vector<uint8_t> bytes;
  base::appendI32le(bytes, engine.host.fullScreen);                  // 1
  base::appendI32le(bytes, sound.switches.soundEffectsOn);           // 2
  base::appendI32le(bytes, text.menuSpeed);                          // 3
  base::appendI32le(bytes, text.clickPage);                          // 4
  base::appendCString(bytes, engine.fonts.defaultTextFace);          // 5
  base::appendI32le(bytes, sound.cd.cdAudioOn);                      // 6
  base::appendCString(bytes, sound.cd.cdDrive);                      // 7
  // The file holds loudness while the engine holds attenuation: an attenuation of 30 is stored as
  // 70, and loadEnvironment turns 70 back into 30.
  base::appendI32le(bytes, 100 - sound.volumes.voiceAttenuation);    // 8
  base::appendI32le(bytes, 100 - sound.volumes.effectAttenuation);   // 9
  base::appendI32le(bytes, 100 - sound.volumes.musicAttenuation);    // 10
  base::appendI32le(bytes, text.readSkipStop);                       // 11
  base::appendI32le(bytes, sound.switches.musicDucking);             // 12
  base::appendCString(bytes, engine.saves.saveFolder);               // 13
  base::appendI32le(bytes, text.autoModeTime == 0 ? kStoredZeroAutoTime : text.autoModeTime);  // 14
  return bytes;
}

// A folder name as savedir and envdata give it: no trailing '\', within its field.
std::string cleanFolderName(std::string folder) {
  // The cut comes before the stripping because it can leave a '\' at the new end.
  folder = base::truncateSjis(folder, kFolderCapacity);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Without a file the log in memory stays as it is. With one, readFile clears the log first, so the
// names are replaced and not merged.
void readNameLog(Engine& engine, NameLog& log, const char* file) {
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, file, Place::SaveFolder);
  if (bytes) log.readFile(*bytes);
}

// The values as stored, neither clamped nor translated. Keeping reading apart from applying lets
// loadEnvironmentFolder take the folder alone and change no other setting.
struct EnvironmentFile {
  int32_t fullScreen = 0, soundEffectsOn = 0, menuSpeed = 0, clickPage = 0;
  std::string face;
  int32_t cdOn = 0;
  std::string cdDrive;
  int32_t voiceVolume = 0, effectVolume = 0, musicVolume = 0, readSkipStop = 0, bgmDownMode = 0;
  std::string saveFolder;
  int32_t autoModeTime = 0;
};

// Values missing at the end of a short file are 0 or empty.
EnvironmentFile parseEnvironment(std::span<const uint8_t> bytes) {
  base::ByteReader reader(bytes);
  EnvironmentFile file;
  file.fullScreen = wholeI32(reader);
  file.soundEffectsOn = wholeI32(reader);
  file.menuSpeed = wholeI32(reader);
  file.clickPage = wholeI32(reader);
  file.face = base::truncateSjis(std::string(reader.cString()), kFaceCapacity);
  file.cdOn = wholeI32(reader);
  file.cdDrive = base::truncateSjis(std::string(reader.cString()), kFolderCapacity);
  file.voiceVolume = wholeI32(reader);
  file.effectVolume = wholeI32(reader);
  file.musicVolume = wholeI32(reader);
  file.readSkipStop = wholeI32(reader);
  file.bgmDownMode = wholeI32(reader);
  file.saveFolder = cleanFolderName(std::string(reader.cString()));
  file.autoModeTime = wholeI32(reader);
  return file;
}

// Read from the game folder, because the name of the save folder is itself inside this file. No
// file gives nullopt, which differs from a file of zeros: loadEnvironment then leaves the current
// settings alone.
std::optional<EnvironmentFile> readEnvironment(Engine& engine) {
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, kEnvironmentFile, Place::GameFolder);
  if (!bytes) return std::nullopt;
  return parseEnvironment(*bytes);
}

// A stored 250 becomes 100 and -5 becomes 0, which keeps the attenuation worked out from it
// between 0 and 100.
int32_t volume(int32_t stored) { return std::clamp(stored, 0, 100); }

}  // namespace

// The default-font item for "ＭＳ ゴシック", else the font-menu entry of that face, if any.
std::optional<int> fontCommandOf(const Engine& engine, const std::string& face) {
  // This face is tested first, so it gives DefaultFont even if the font menu lists it too. Index 0
  // is a valid menu answer; only nullopt means that nothing was found.
  if (face == sjis("ＭＳ ゴシック")) return loop::menu_id::DefaultFont;
  const host::MenuState& menu = engine.host.menu;
  for (int i = 0; i < menu.fontCount; ++i)
    if (menu.fontList[static_cast<size_t>(i)] == face) return i;
  return std::nullopt;
}

// The folder has to be moved out before the assignment, which replaces the whole state, including
// the snapshot buffer, the pages played and a load asked for.
void setSaveEngineStartValues(Engine& engine) {
  SaveState fresh;
  fresh.saveFolder = std::move(engine.saves.saveFolder);
  engine.saves = std::move(fresh);
}

void saveGlobalData(Engine& engine) {
  const SaveState& saves = engine.saves;
  if (engine.text.readFlagsOn) write(engine, kReadFlagsFile, Place::SaveFolder, engine.text.readFlags);
  if (saves.globalOn) write(engine, kGlobalsFile, Place::SaveFolder, globalsBytes(engine));
  // Until loadEnvironment has run, memory does not hold the stored preferences, and writing now
  // would replace the player's choices in envdata.
  if (!saves.startupLoaded) return;
  write(engine, kEnvironmentFile, Place::GameFolder, environmentBytes(engine));
  if (saves.fileLogOn) write(engine, kFileLogFile, Place::SaveFolder, engine.nameLogs.files.fileBytes());
  if (saves.labelLogOn) write(engine, kLabelLogFile, Place::SaveFolder, engine.nameLogs.labels.fileBytes());
}

void loadEnvironmentFolder(Engine& engine) {
  // With this flag down, loadEnvironment may set the stored folder again, unless the flag is
  // raised in between.
  engine.saves.saveFolderFromScript = false;
  engine.saves.startupLoaded = false;
  engine.saves.saveFolder.clear();
  if (std::optional<EnvironmentFile> file = readEnvironment(engine)) engine.saves.saveFolder = file->saveFolder;
}

void loadGlobals(Engine& engine, Initialisation initialisation) {
  script::VariableStore& variables = engine.variables;
  const int border = engine.script.globalBorder;
  variables.clearLocals(border);
  if (initialisation == Initialisation::Again) return;
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, kGlobalsFile, Place::SaveFolder);
  // A missing file becomes an empty span, so the loop below still sets every global to 0 and an
  // empty string. A short file does the same from its end on: ten pairs at a border of 200 fill
  // variables 200 to 209 and blank the rest.
  base::ByteReader reader(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
  for (int n = border; n < script::kVariableCount; ++n) {
    variables.setNum(n, wholeI32(reader));
    variables.setStr(n, std::string(reader.cString()));
  }
}

// A log whose switch is off is neither read here nor written by saveGlobalData, so its file
// survives a run that does not use it.
void loadNameLogs(Engine& engine) {
  if (engine.saves.fileLogOn) readNameLog(engine, engine.nameLogs.files, kFileLogFile);
  if (engine.saves.labelLogOn) readNameLog(engine, engine.nameLogs.labels, kLabelLogFile);
}

void loadEnvironment(Engine& engine) {
  // Raised before the file is looked for, so a first run without envdata still gets one written.
  engine.saves.startupLoaded = true;
  std::optional<EnvironmentFile> file = readEnvironment(engine);
  if (!file) return;
  sound::SoundState& sound = engine.sound;
  text::TextState& text = engine.text;
  sound::cdSetDrive(engine, file->cdDrive);
  sound.volumes.voiceAttenuation = 100 - volume(file->voiceVolume);
  sound.volumes.effectAttenuation = 100 - volume(file->effectVolume);
  sound.volumes.musicAttenuation = 100 - volume(file->musicVolume);
  sound::applyVolumes(engine);
  sound.switches.musicDucking = file->bgmDownMode;
  // When the script has named a folder, that one stays and the next saveGlobalData stores it in
  // envdata.
  if (!engine.saves.saveFolderFromScript) engine.saves.saveFolder = file->saveFolder;
  // Three cases: a stored 0 keeps the current time, 99999 sets 0, and any other value such as 1500
  // is taken as it is.
  if (file->autoModeTime != 0) text.autoModeTime = file->autoModeTime == kStoredZeroAutoTime ? 0 : file->autoModeTime;
  if (!file->face.empty()) {
    engine.fonts.defaultTextFace = file->face;
    text.faceName = file->face;
  }
  // The rest goes through the menu's own commands, so its check marks follow.
  using namespace loop::menu_id;
  // These tests look for one value only; the opposite value posts nothing and leaves the state as
  // it is.
  if (file->fullScreen == 1) loop::postMenuCommand(engine, Full);
  if (file->soundEffectsOn == 0) loop::postMenuCommand(engine, WaveOff);
  if (file->cdOn == 0) loop::postMenuCommand(engine, CdOff);
  if (file->readSkipStop == 0) loop::postMenuCommand(engine, ReadSkipStopOff);
  if (file->clickPage == 1) loop::postMenuCommand(engine, ClickPage);
  // The three speed commands need consecutive ids: 0 posts TextSlow and 2 posts TextSlow + 2. The
  // range test keeps other numbers from becoming some unrelated command.
  if (file->menuSpeed >= 0 && file->menuSpeed <= 2) loop::postMenuCommand(engine, TextSlow + file->menuSpeed);
  if (std::optional<int> font = fontCommandOf(engine, file->face)) loop::postMenuCommand(engine, *font);
  // The menu commands posted above take effect before the game starts.
  for (int turn = 0; turn < 100; ++turn) loop::pumpOne(engine);
}

void loadReadFlags(Engine& engine) {
  text::TextState& text = engine.text;
  text.readFlagsOn = true;
  // One byte more than length / 8, so the flags of the last statements have a place too.
  text.readFlags.assign(static_cast<size_t>(engine.script.length() / 8 + 1), 0);
  std::optional<std::vector<uint8_t>> bytes = readKeptFile(engine, kReadFlagsFile, Place::SaveFolder);
  if (!bytes) return;
  // Only as many bytes as both sides hold are copied. A script length of 800 gives 101 bytes, so
  // an 80-byte file leaves the last 21 at 0, and a longer file loses its surplus.
  std::copy_n(bytes->begin(), std::min(bytes->size(), text.readFlags.size()), text.readFlags.begin());
}

}  // namespace torvane::save
