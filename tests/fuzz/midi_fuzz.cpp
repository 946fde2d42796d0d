// MIDI files: any bytes are followed to their end (or refused) and synthesised within bounds,
// and a looping song mixes with its ring-out.

#include "platform/audio.h"
#include "platform/midi_file.h"
#include "sound/mixer.h"
#include "sound/sound_state.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  std::optional<platform::RingingMidi> ringing = platform::withRingOut({data, size}, 3.0);
  if (ringing && ringing->songSeconds < 0) std::abort();
  std::string reason;
  std::shared_ptr<const platform::PcmSound> song = platform::renderMidi({data, size}, reason);
  if (!song) return 0;
  if (song->samples.size() % 2 != 0) std::abort();
  sound::Volumes volumes;
  sound::SoundSwitches switches;
  sound::Mixer mixer(volumes, switches);
  mixer.load(sound::kMidiChannel, song);
  mixer.start(sound::kMidiChannel, true);
  std::vector<int16_t> block(4410 * 2);
  for (int slice = 0; slice < 10; ++slice) mixer.render(block.data(), 4410);
  return 0;
}
