#pragma once
// Finding a sound file for a player: the plain file, else the archives; a format the player
// does not read goes through the sound-press plug-in registered for its extension.

#include "platform/audio.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::sound {

enum class Player { Midi, Wave, DirectSound, Music };

struct SoundFileOptions {
  Player player = Player::DirectSound;
  // `nodv` silences a missing file too (dwave, dwaveloop, dv voices and system sounds).
  bool quietUnderNoDv = false;
};

// The file's bytes. A missing file or a format without a plug-in is the load error, unless
// load errors are suppressed: then nothing.
std::optional<std::vector<uint8_t>> readSoundFile(Engine& engine, const std::string& name, SoundFileOptions options);

// The file decoded; a file the decoder refuses is reported on stderr and gives nothing, one it
// decodes only in part is reported and plays that part.
std::shared_ptr<const platform::PcmSound> loadSound(Engine& engine, const std::string& name, SoundFileOptions options);


// One warning line on stderr about a sound that does not play.
void warnSound(const std::string& name, const std::string& reason);

}  // namespace torvane::sound
