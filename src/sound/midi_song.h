#pragma once
// A MIDI song synthesised whole, on the mixer's MIDI channel: it sounds until its last notes
// have faded, and a looping song starts again at its own end with those notes ringing over it.

#include "platform/audio.h"

#include <memory>

namespace torvane::sound {

class Mixer;

class MidiSong {
 public:
  // Takes the mixer's lock itself.
  MidiSong(Mixer& mixer, std::shared_ptr<const platform::PcmSound> song);
  void play(bool loop);
  void stop();
  bool playing();

 private:
  Mixer& mixer_;
};

}  // namespace torvane::sound
