/*
 * Puts one song on the mixer's MIDI channel and drives that channel. The mixer drops the sound on
 * stop, so playing it again takes a new MidiSong.
 */
#include "sound/midi_song.h"

#include "sound/mixer.h"

namespace torvane::sound {

MidiSong::MidiSong(Mixer& mixer, std::shared_ptr<const platform::PcmSound> song) : mixer_(mixer) {
  std::lock_guard lock(mixer_.mutex);
  mixer_.load(kMidiChannel, std::move(song));
}

void MidiSong::play(bool loop) {
  std::lock_guard lock(mixer_.mutex);
  mixer_.start(kMidiChannel, loop);
}

void MidiSong::stop() {
  std::lock_guard lock(mixer_.mutex);
  mixer_.stop(kMidiChannel);
}

bool MidiSong::playing() {
  std::lock_guard lock(mixer_.mutex);
  return mixer_.channels[kMidiChannel].playing;
}

}  // namespace torvane::sound
