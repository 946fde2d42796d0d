#include "sound/midi_song.h"

#include "sound/mixer.h"

namespace torvane::sound {

MidiSong::MidiSong(Mixer& mixer, std::shared_ptr<const platform::PcmSound> song) : mixer_(mixer) {
  mixer_.load(kMidiChannel, std::move(song));
}

void MidiSong::play(bool loop) {
  mixer_.start(kMidiChannel, loop);
}

void MidiSong::stop() {
  mixer_.stop(kMidiChannel);
}

bool MidiSong::playing() {
  return mixer_.playing(kMidiChannel);
}

}  // namespace torvane::sound
