#include "platform/wav_preparation.h"

#include "base/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace torvane::platform {

namespace {

constexpr uint16_t kFloatTag = 3;
constexpr uint16_t kExtensibleTag = 0xFFFE;
constexpr size_t kRiffHeaderSize = 12;

uint32_t read32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void write16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

void write32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool isRiffWave(std::span<const uint8_t> bytes) {
  return bytes.size() >= kRiffHeaderSize && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// A damaged WAV may claim chunks far longer than the file, and the reader would reserve memory
// for all of it: such lengths are cut to what the file holds.
void cutChunksToTheFile(std::vector<uint8_t>& file) {
  write32(file.data() + 4, std::min<uint32_t>(read32(file.data() + 4), static_cast<uint32_t>(file.size() - 8)));
  size_t position = kRiffHeaderSize;
  while (position + 8 <= file.size()) {
    size_t room = file.size() - position - 8;
    uint32_t length = read32(file.data() + position + 4);
    if (length > room) {
      write32(file.data() + position + 4, static_cast<uint32_t>(room));
      break;
    }
    position += 8 + length + (length & 1);
  }
}

struct Chunk {
  size_t start;  // of its 8-byte header
  uint32_t length;
};

// The first chunk with that tag, read as the reader reads them (lengths already cut).
std::optional<Chunk> findChunk(std::span<const uint8_t> file, const char* tag) {
  size_t position = kRiffHeaderSize;
  while (position + 8 <= file.size()) {
    uint32_t length = read32(file.data() + position + 4);
    if (std::memcmp(file.data() + position, tag, 4) == 0) return Chunk{position, length};
    position += 8 + static_cast<size_t>(length) + (length & 1);
  }
  return std::nullopt;
}

enum class Doubles { None, Plain, Extensible };

// Whether the format chunk names 64-bit float samples, plainly or as the extensible format's
// sub-format.
Doubles doublesIn(std::span<const uint8_t> file, const Chunk& format) {
  base::ByteReader reader(file.subspan(format.start + 8, format.length));
  uint16_t tag = reader.u16le();
  reader.skip(12);
  uint16_t bits = reader.u16le();
  if (reader.overrun() || bits != 64) return Doubles::None;
  if (tag == kFloatTag) return Doubles::Plain;
  if (tag != kExtensibleTag) return Doubles::None;
  reader.skip(8);  // extension size, valid bits, channel mask
  return reader.u16le() == kFloatTag && !reader.overrun() ? Doubles::Extensible : Doubles::None;
}

float narrowed(double sample) {
  // Beyond ±2 the reader clips to full scale anyway; NaN is silence.
  if (std::isnan(sample)) return 0.0f;
  return static_cast<float>(std::clamp(sample, -2.0, 2.0));
}

// The same file with its samples as 32-bit floats: the format says 32 bits, the data chunk holds
// half the bytes, every other chunk stays where it was in the order.
std::vector<uint8_t> withFloats(std::span<const uint8_t> file, const Chunk& format, const Chunk& data, Doubles doubles) {
  std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(data.start + 8));
  uint8_t* fields = out.data() + format.start + 8;
  const uint16_t channels = static_cast<uint16_t>(fields[2] | fields[3] << 8);
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 4);
  write32(fields + 8, read32(fields + 4) * blockAlign);
  write16(fields + 12, blockAlign);
  write16(fields + 14, 32);
  if (doubles == Doubles::Extensible) write16(fields + 18, 32);  // its valid bits
  const uint8_t* source = file.data() + data.start + 8;
  const size_t samples = data.length / 8;
  for (size_t i = 0; i < samples; ++i) {
    uint64_t raw = 0;
    for (int b = 7; b >= 0; --b) raw = raw << 8 | source[i * 8 + b];
    const uint32_t narrow = std::bit_cast<uint32_t>(narrowed(std::bit_cast<double>(raw)));
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(narrow >> (8 * b)));
  }
  write32(out.data() + data.start + 4, static_cast<uint32_t>(samples * 4));
  if (out.size() & 1) out.push_back(0);
  const size_t after = data.start + 8 + data.length + (data.length & 1);
  if (after < file.size()) out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(after), file.end());
  write32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

}  // namespace

std::vector<uint8_t> wavTheDecoderReads(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  if (!isRiffWave(file)) return file;
  cutChunksToTheFile(file);
  std::optional<Chunk> format = findChunk(file, "fmt ");
  std::optional<Chunk> data = findChunk(file, "data");
  // The data after the format, as the reader wants them; otherwise it refuses the file itself.
  if (!format || !data || data->start < format->start) return file;
  Doubles doubles = doublesIn(file, *format);
  return doubles == Doubles::None ? file : withFloats(file, *format, *data, doubles);
}

}  // namespace torvane::platform
