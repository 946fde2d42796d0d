#pragma once
// Reading a standard MIDI file's timing: where the song ends (its last end-of-track, a closing
// rest included), and the same file with a silent track that keeps the synthesiser running past
// that end, so the last notes' release rings out instead of being cut.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace torvane::platform {

struct RingingMidi {
  std::vector<uint8_t> bytes;  // the song and, after its end, `ringSeconds` with no events
  double songSeconds = 0;      // where the song itself ends
};

// Nothing when the bytes are no standard MIDI file of format 0 or 1 timed in ticks a quarter note
// (or a RIFF MIDI file holding one), or when an event of a track is damaged.
std::optional<RingingMidi> withRingOut(std::span<const uint8_t> bytes, double ringSeconds);

}  // namespace torvane::platform
