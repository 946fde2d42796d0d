/*
 * Turns a sound name into raw bytes or decoded PCM. readSoundFile takes the plain file or a copy
 * extracted from the archives, and sends a format foreign to the player through a plug-in;
 * loadSound decodes what comes back. The temporary files live only inside readSoundFile, which
 * deletes them before it returns or raises the load error.
 */
#include "sound/sound_files.h"

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/sjis_text.h"
#include "engine/engine.h"
#include "script/error.h"

#include <filesystem>
#include <iostream>

namespace torvane::sound {

namespace fs = std::filesystem;
using base::sjis;

namespace {

// Music accepts every extension, so its files never go to a plug-in. The comparison expects lower
// case without the dot.
bool isNative(Player player, const std::string& extension) {
  switch (player) {
    case Player::Midi: return extension == "mid";
    case Player::Wave: return extension == "wav";
    case Player::DirectSound: return extension == "wav" || extension == "ogg";
    case Player::Music: return true;
  }
  return false;
}

bool isQuiet(const Engine& engine, SoundFileOptions options) {
  return engine.errors.noLoadError || (options.quietUnderNoDv && engine.sound.switches.noDv);
}

[[noreturn]] void cannotOpen(const std::string& name) {
  script::scriptError(sjis("ファイル") + name + sjis("を開けません。"), sjis("ロードエラー"));
}

// The plug-in registered for the extension writes the decoded file; nothing without one.
using ExpandEntry = int (*)(const char* source, const char* sourceAgain, const char* target);

std::optional<fs::path> expandWithPlugin(Engine& engine, const fs::path& source, const std::string& extension,
                                         Player player) {
  for (const std::string& entry : engine.sound.soundPressPlugins) {
    // Splitting at the last bar turns "a.dll|xyz" into library "a.dll" and extension "xyz"; an
    // entry without a bar is passed over.
    size_t bar = entry.rfind('|');
    if (bar == std::string::npos || entry.substr(bar + 1) != extension) continue;
    auto expand = reinterpret_cast<ExpandEntry>(engine.libraries.entryPoint(entry.substr(0, bar), "expand"));
    // The first entry for the extension decides: if its entry point is not found, later entries
    // are not tried.
    if (!expand) return std::nullopt;
    fs::path target = engine.host.tempFolder / (player == Player::Midi ? "Torvtmp.mid" : "Torvtmp.wav");
    std::string sourceText = source.string();
    expand(sourceText.c_str(), sourceText.c_str(), target.string().c_str());
    return target;
  }
  return std::nullopt;
}

}  // namespace

void warnSound(const std::string& name, const std::string& reason) {
  std::cerr << "torvane: " << base::scriptToUtf8(name) << ": " << reason << '\n';
}

std::optional<std::vector<uint8_t>> readSoundFile(Engine& engine, const std::string& name,
                                                  SoundFileOptions options) {
  std::optional<fs::path> path = engine.files.find(name);
  std::optional<fs::path> extracted;
  // A directory of that name counts as not found. `extracted` stays empty for a plain file, which
  // keeps the removals below from deleting the game's own file.
  if (!path || !fs::is_regular_file(*path)) path = extracted = archive::openResource(engine, name);
  if (!path) {
    if (isQuiet(engine, options)) return std::nullopt;
    cannotOpen(name);
  }
  std::string extension = base::lowerExtension(name);
  std::optional<fs::path> expanded;
  if (!isNative(options.player, extension)) {
    expanded = expandWithPlugin(engine, *path, extension, options.player);
    if (!expanded) {
      // cannotOpen does not return, so the extracted copy has to go before either way out.
      std::error_code ignored;
      if (extracted) fs::remove(*extracted, ignored);
      if (isQuiet(engine, options)) return std::nullopt;
      cannotOpen(name);
    }
  }
  // The bytes are in memory before the temporaries are removed, and the removal also happens when
  // reading failed.
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(expanded ? *expanded : *path);
  std::error_code ignored;
  if (extracted) fs::remove(*extracted, ignored);
  if (expanded) fs::remove(*expanded, ignored);
  if (!bytes) warnSound(name, "cannot be read");
  return bytes;
}

std::shared_ptr<const platform::PcmSound> loadSound(Engine& engine, const std::string& name,
                                                    SoundFileOptions options) {
  std::optional<std::vector<uint8_t>> bytes = readSoundFile(engine, name, options);
  // A failed read has already been reported and a suppressed error stays silent, so nothing is
  // added here.
  if (!bytes) return nullptr;
  std::string reason;
  std::shared_ptr<const platform::PcmSound> sound = platform::decodeSound(*bytes, reason);
  if (!sound) warnSound(name, reason);
  return sound;
}

}  // namespace torvane::sound
