/*
 * Converts between code page 932 bytes and Unicode through lookup tables that iconv fills once, on
 * first use. Decoding indexes the tables by byte or pair and appends the result as UTF-8. Encoding
 * reads one code point at a time and looks it up in the reverse table, which is derived from the
 * two decoding tables. U+FFFD marks what has no mapping on the way in, and '?' replaces it on the
 * way out.
 */
#include "base/cp932.h"

#ifdef __EMSCRIPTEN__
#include "cp932_iconv.h"  // the web build's C library has no CP932 converter
#else
#include <iconv.h>
#endif

#include <array>
#include <cstdint>
#include <mutex>

namespace torvane::base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One table for the whole process, built from the C library's CP932 converter.
struct Cp932Table {
  std::array<char32_t, 256> single{};
  std::array<char32_t, 65536> pair{};  // indexed by lead << 8 | trail
  // By code point (the code page maps only into the basic plane): the byte, or lead << 8 | trail.
  std::array<uint16_t, 65536> fromUnicode;
  static constexpr uint16_t kNotMapped = 0xFFFF;  // no lead byte is 0xFF

  bool mapped(char32_t unicode) const { return unicode < fromUnicode.size() && fromUnicode[unicode] != kNotMapped; }
  // The first code given for a character stays, so the order of the passes in the constructor
  // decides which spelling is written.
  void map(char32_t unicode, unsigned code) {
    if (unicode < fromUnicode.size() && !mapped(unicode)) fromUnicode[unicode] = static_cast<uint16_t>(code);
  }

  Cp932Table() {
    // Indexes that the loops below never visit, such as those with trail 0x7F, must read as
    // unmapped, not as U+0000.
    pair.fill(kReplacement);
    fromUnicode.fill(kNotMapped);
    iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
    iconv_t toSjis = iconv_open("CP932", "UTF-32LE");
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (isSjisLeadByte(static_cast<unsigned char>(byte))) {
        single[byte] = kReplacement;
        continue;
      }
      char in[1] = {static_cast<char>(byte)};
      single[byte] = convert(toUnicode, in, 1);
    }
    // The converter rejects these single bytes; they map as the platform the games come from
    // maps them, so that they survive a round trip.
    single[0x80] = 0x80;
    single[0xA0] = 0xF8F0;
    single[0xFD] = 0xF8F1;
    single[0xFE] = 0xF8F2;
    single[0xFF] = 0xF8F3;
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!isSjisLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        pair[lead << 8 | trail] = convert(toUnicode, in, 2);
      }
    }
    // Runs after the values set by hand above, so that they get a way back too, and before the
    // pairs, so that a character with both spellings is written as the single byte.
    for (unsigned byte = 0; byte < 256; ++byte)
      if (single[byte] != kReplacement) map(single[byte], byte);
    // Where several pairs map to one character, keep the one the converter itself chooses.
    for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
      char32_t unicode = pair[code];
      // The range also crosses indexes that are no valid pair; they still hold U+FFFD and drop out
      // here.
      if (unicode == kReplacement || mapped(unicode)) continue;
      map(unicode, preferredPair(toSjis, unicode, code));
    }
    if (toUnicode != reinterpret_cast<iconv_t>(-1)) iconv_close(toUnicode);
    if (toSjis != reinterpret_cast<iconv_t>(-1)) iconv_close(toSjis);
  }

  // Gives U+FFFD when the conversion fails or yields anything but one four-byte unit. Without a
  // converter, ASCII bytes still map to themselves.
  static char32_t convert(iconv_t converter, char* in, size_t length) {
    if (converter == reinterpret_cast<iconv_t>(-1)) return length == 1 && static_cast<unsigned char>(in[0]) < 0x80 ? static_cast<unsigned char>(in[0]) : kReplacement;
    // A call with null buffers resets the converter, so that no state from an earlier, perhaps
    // rejected, input carries over.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    unsigned char out[8] = {};
    char* outPointer = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    size_t inLeft = length;
    if (iconv(converter, &in, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        sizeof out - outLeft != 4)
      return kReplacement;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }

  // Asks the converter to encode the character. When it has no two-byte answer, the fallback
  // stands: the lowest pair for that character, as the calling loop counts upwards.
  static unsigned preferredPair(iconv_t converter, char32_t unicode, unsigned fallback) {
    if (converter == reinterpret_cast<iconv_t>(-1)) return fallback;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    unsigned char in[4] = {static_cast<unsigned char>(unicode), static_cast<unsigned char>(unicode >> 8),
                           static_cast<unsigned char>(unicode >> 16), static_cast<unsigned char>(unicode >> 24)};
    char* inPointer = reinterpret_cast<char*>(in);
    size_t inLeft = 4;
    unsigned char out[4] = {};
    char* outPointer = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        sizeof out - outLeft != 2)
      return fallback;
    return static_cast<unsigned>(out[0]) << 8 | out[1];
  }
};

// The static local is built by the first caller, while other threads that arrive meanwhile wait
// for it.
const Cp932Table& table() {
  static const Cp932Table instance;
  return instance;
}

// U+3042 takes the three-byte branch and becomes E3 81 82.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `position`; invalid bytes decode as U+FFFD one at a time.
char32_t nextCodePoint(std::string_view text, size_t& position) {
  unsigned char first = static_cast<unsigned char>(text[position++]);
  if (first < 0x80) return first;
  // Counts the continuation bytes. Values from 0xF8 up fall into the 0xE0 case here, and the next
  // line rejects them.
  int length = first >= 0xF0 && first < 0xF8 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 && first < 0xE0 ? 1 : -1;
  if (first >= 0xF8) length = -1;
  // On failure position has moved past the first byte only, so the bytes after it are tried again
  // on their own.
  if (length < 0 || position + length > text.size()) return kReplacement;
  // Keeps the lead byte's payload: mask 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes.
  char32_t code = first & (0x3F >> length);
  for (int i = 0; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    code = code << 6 | (next & 0x3F);
  }
  position += length;
  return code;
}

}  // namespace

char32_t sjisCodePoint(unsigned char lead, unsigned char trail) {
  if (!isSjisLeadByte(lead)) return table().single[lead];
  return table().pair[static_cast<unsigned>(lead) << 8 | trail];
}

std::string sjisToUtf8(std::string_view sjis) {
  std::string out;
  // A pair grows from two bytes to at most three. Single-byte katakana grow from one to three, so
  // the string may still have to reallocate.
  out.reserve(sjis.size() * 3 / 2);
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(sjis[i]);
    if (isSjisLeadByte(lead) && i + 1 < sjis.size()) {
      appendUtf8(out, sjisCodePoint(lead, static_cast<unsigned char>(sjis[i + 1])));
      // The trail is consumed even when the pair has no mapping, so a bad pair gives one U+FFFD
      // for its two bytes.
      ++i;
    } else if (isSjisLeadByte(lead)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, sjisCodePoint(lead, 0));
    }
  }
  return out;
}

std::string utf8ToSjis(std::string_view utf8) {
  const Cp932Table& codes = table();
  std::string out;
  out.reserve(utf8.size());
  size_t position = 0;
  while (position < utf8.size()) {
    char32_t code = nextCodePoint(utf8, position);
    if (!codes.mapped(code)) {
      out += '?';
      continue;
    }
    const unsigned sjis = codes.fromUnicode[code];
    // Single bytes are stored as at most 0xFF and pairs from 0x8140 up, so the size tells them
    // apart: 0x82A0 is written as 82, then A0.
    if (sjis > 0xFF) {
      out += static_cast<char>(sjis >> 8);
      out += static_cast<char>(sjis & 0xFF);
    } else {
      out += static_cast<char>(sjis);
    }
  }
  return out;
}

}  // namespace torvane::base
