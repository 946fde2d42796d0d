// Sound decoding and the loop music's mixing: any bytes are refused or decode to whole stereo
// frames, which then mix (as an intro chained to a loop) within their bounds.

#include "platform/audio.h"
#include "sound/mixer.h"
#include "sound/sound_state.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  std::string reason;
  std::shared_ptr<const platform::PcmSound> sound = platform::decodeSound({data, size}, reason);
  if (!sound) return 0;
  if (sound->samples.size() % 2 != 0) std::abort();
  sound::Volumes volumes;
  sound::SoundSwitches switches;
  sound::Mixer mixer(volumes, switches);
  mixer.load(sound::kLoopIntroChannel, sound);
  mixer.load(sound::kLoopChannel, sound);
  mixer.channels[sound::kLoopIntroChannel].next = sound::kLoopChannel;
  mixer.start(sound::kLoopIntroChannel, false);
  mixer.loopMusicState = sound::LoopMusic::Intro;
  std::vector<int16_t> block(441 * 2);
  for (int slice = 0; slice < 20; ++slice) {
    mixer.render(block.data(), 441);
    mixer.workerTurn(static_cast<uint32_t>(slice * 10));
  }
  return 0;
}
