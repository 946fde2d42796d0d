#include "platform/midi_file.h"

#include "base/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace torvane::platform {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 a minute
constexpr uint32_t kLargestDelta = 0x0FFFFFFF;

struct Tempo {
  uint64_t tick;
  uint32_t microsecondsPerQuarter;
};

// The inner standard file of a RIFF MIDI ("RMID") file, or the bytes as they are.
std::span<const uint8_t> standardFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
    return bytes;
  base::ByteReader reader(bytes);
  reader.seek(12);
  while (reader.remaining() >= 8) {
    std::span<const uint8_t> tag = reader.bytes(4);
    const uint32_t claimed = reader.u32le();
    const uint32_t length = std::min<uint32_t>(claimed, static_cast<uint32_t>(reader.remaining()));
    if (std::memcmp(tag.data(), "data", 4) == 0) return reader.bytes(length);
    reader.skip(length + (length & 1));
  }
  return {};
}

uint32_t readDelta(base::ByteReader& reader) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t byte = reader.u8();
    value = value << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

// Walks one track's events to its end, noting tempo changes; nothing when an event runs past
// the track or is no event at all (the synthesiser would reserve whatever length it claims).
std::optional<uint64_t> followTrack(std::span<const uint8_t> events, std::vector<Tempo>& tempos) {
  base::ByteReader reader(events);
  uint64_t tick = 0;
  uint8_t status = 0;
  while (!reader.atEnd()) {
    tick += readDelta(reader);
    uint8_t byte = reader.u8();
    if (byte == 0xFF) {
      uint8_t type = reader.u8();
      uint32_t length = readDelta(reader);
      std::span<const uint8_t> data = reader.bytes(length);
      // The synthesiser reads a tempo as three bytes whatever length it claims.
      if (reader.overrun() || (type == 0x51 && length != 3)) return std::nullopt;
      if (type == 0x2F) break;
      if (type == 0x51) tempos.push_back({tick, static_cast<uint32_t>(data[0] << 16 | data[1] << 8 | data[2])});
    } else if (byte == 0xF0 || byte == 0xF7) {
      reader.skip(readDelta(reader));
    } else if (byte >= 0xF1 || (!(byte & 0x80) && status == 0)) {
      return std::nullopt;  // no other system message belongs in a file, nor data without a status
    } else {
      if (byte & 0x80) status = byte;
      else reader.seek(reader.position() - 1);  // running status: the byte was data
      reader.skip((status & 0xE0) == 0xC0 ? 1 : 2);
    }
    if (reader.overrun()) return std::nullopt;
  }
  return tick;
}

double secondsAt(uint64_t tick, uint16_t division, std::vector<Tempo> tempos) {
  std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
  double seconds = 0;
  uint64_t from = 0;
  uint32_t tempo = kDefaultTempo;
  for (const Tempo& change : tempos) {
    if (change.tick >= tick) break;
    seconds += static_cast<double>(change.tick - from) * tempo / division / 1e6;
    from = change.tick;
    tempo = change.microsecondsPerQuarter;
  }
  return seconds + static_cast<double>(tick - from) * tempo / division / 1e6;
}

void putDelta(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[4];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value && count < 4);
  while (count > 1) out.push_back(groups[--count] | 0x80);
  out.push_back(groups[0]);
}

void putTempo(std::vector<uint8_t>& out, uint32_t delta) {
  putDelta(out, delta);
  out.insert(out.end(), {0xFF, 0x51, 0x03, kDefaultTempo >> 16, (kDefaultTempo >> 8) & 0xFF, kDefaultTempo & 0xFF});
}

// A track of two tempo events, at the song's end and `ringTicks` later: the synthesiser plays on
// to the second.
std::vector<uint8_t> ringTrack(uint32_t endTick, uint32_t ringTicks) {
  std::vector<uint8_t> events;
  putTempo(events, endTick);
  putTempo(events, ringTicks);
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> track = {'M', 'T', 'r', 'k'};
  for (int shift = 24; shift >= 0; shift -= 8) track.push_back(static_cast<uint8_t>(events.size() >> shift));
  track.insert(track.end(), events.begin(), events.end());
  return track;
}

}  // namespace

std::optional<RingingMidi> withRingOut(std::span<const uint8_t> bytes, double ringSeconds) {
  std::span<const uint8_t> file = standardFile(bytes);
  base::ByteReader reader(file);
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) return std::nullopt;
  reader.seek(4);
  const uint32_t headerLength = reader.u32be();
  const uint16_t format = reader.u16be();
  const uint16_t trackCount = reader.u16be();
  const uint16_t division = reader.u16be();
  // Sequences of independent songs (format 2) have no one end; the synthesiser does not time a
  // division in time code (the top bit) as the file means it.
  if (headerLength < 6 || format > 1 || trackCount == 0xFFFF || division == 0 || (division & 0x8000))
    return std::nullopt;
  reader.seek(8 + static_cast<size_t>(headerLength));
  std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(reader.position(), file.size())));
  std::vector<Tempo> tempos;
  uint64_t endTick = 0;
  uint16_t tracks = 0;
  while (tracks < trackCount && reader.remaining() >= 8) {
    const size_t start = reader.position();
    std::span<const uint8_t> tag = reader.bytes(4);
    // A chunk that claims more than the file holds ends at the file's end.
    const uint32_t claimed = reader.u32be();
    const uint32_t length = std::min<uint32_t>(claimed, static_cast<uint32_t>(reader.remaining()));
    std::span<const uint8_t> body = reader.bytes(length);
    // Other chunks are left out: the synthesiser has no use for them.
    if (std::memcmp(tag.data(), "MTrk", 4) != 0) continue;
    std::optional<uint64_t> ticks = followTrack(body, tempos);
    if (!ticks) return std::nullopt;
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(start), file.begin() + static_cast<std::ptrdiff_t>(start + 4));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), body.begin(), body.end());
    endTick = std::max(endTick, *ticks);
    ++tracks;
  }
  if (tracks == 0 || endTick > kLargestDelta) return std::nullopt;
  const double ticksPerSecond = 1e6 / kDefaultTempo * division;
  const double ringTicks = std::clamp(ringSeconds * ticksPerSecond, 1.0, static_cast<double>(kLargestDelta));
  std::vector<uint8_t> ring = ringTrack(static_cast<uint32_t>(endTick), static_cast<uint32_t>(ringTicks));
  out.insert(out.end(), ring.begin(), ring.end());
  // One more track, and a single-track file becomes a multi-track one.
  out[8] = 0;
  out[9] = 1;
  out[10] = static_cast<uint8_t>((tracks + 1) >> 8);
  out[11] = static_cast<uint8_t>(tracks + 1);
  return RingingMidi{std::move(out), secondsAt(endTick, division, std::move(tempos))};
}

}  // namespace torvane::platform
