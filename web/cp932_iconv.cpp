// CP932 to UTF-32LE and back, one character a call, from the tables web/cp932-tables.c prints
// off the Linux C library when the web build is configured.

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>

namespace {

// Declared ahead of the include below, whose two arrays are initialised as rows of this type.
struct Cp932Mapping {
  uint32_t code;    // the byte, or lead << 8 | trail
  uint32_t length;  // in bytes
  uint32_t unicode;
};

#include "cp932_tables.inc"

enum class Direction { ToUnicode = 1, ToCp932 = 2 };

// Both maps are built from the arrays on the first call and reused afterwards. Each direction has
// its own table because CP932 holds duplicates: several codes can decode to one character, which
// encodes back to only one of them.
const std::map<uint32_t, uint32_t>& mapsOf(Direction direction) {
  static const auto build = [](const Cp932Mapping* first, const Cp932Mapping* last, bool byCode) {
    std::map<uint32_t, uint32_t> map;
    for (const Cp932Mapping* m = first; m != last; ++m) {
      if (byCode) map.emplace(m->code, m->unicode);
      else map.emplace(m->unicode, m->code);
    }
    return map;
  };
  static const std::map<uint32_t, uint32_t> toUnicode = build(std::begin(kToUnicode), std::end(kToUnicode), true);
  static const std::map<uint32_t, uint32_t> toCp932 = build(std::begin(kFromUnicode), std::end(kFromUnicode), false);
  return direction == Direction::ToUnicode ? toUnicode : toCp932;
}

size_t fail(int error) {
  errno = error;
  return static_cast<size_t>(-1);
}

// Bytes from 0xA0 to 0xDF fall between the two ranges and are read as single characters.
bool isLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The pointers and counts move only after a whole character is written, so on failure they stand
// at the character that stopped the loop and earlier output remains valid.
size_t toUnicode(char** in, size_t* inLeft, char** out, size_t* outLeft) {
  while (*inLeft > 0) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(*in);
    const size_t length = isLead(bytes[0]) ? 2 : 1;
    if (*inLeft < length) return fail(EINVAL);
    // Bytes 0x82 0xA0 become code 0x82A0, which maps to U+3042 and is written as 42 30 00 00.
    const uint32_t code = length == 1 ? bytes[0] : uint32_t{bytes[0]} << 8 | bytes[1];
    const auto found = mapsOf(Direction::ToUnicode).find(code);
    if (found == mapsOf(Direction::ToUnicode).end()) return fail(EILSEQ);
    if (*outLeft < 4) return fail(E2BIG);
    const uint32_t unicode = found->second;
    unsigned char written[4] = {static_cast<unsigned char>(unicode), static_cast<unsigned char>(unicode >> 8),
                                static_cast<unsigned char>(unicode >> 16), static_cast<unsigned char>(unicode >> 24)};
    std::memcpy(*out, written, 4);
    *out += 4, *outLeft -= 4, *in += length, *inLeft -= length;
  }
  return 0;
}

size_t toCp932(char** in, size_t* inLeft, char** out, size_t* outLeft) {
  while (*inLeft > 0) {
    if (*inLeft < 4) return fail(EINVAL);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*in);
    // The top byte is widened to unsigned first, since shifting a promoted int by 24 could reach
    // its sign bit.
    const uint32_t unicode = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    const auto found = mapsOf(Direction::ToCp932).find(unicode);
    if (found == mapsOf(Direction::ToCp932).end()) return fail(EILSEQ);
    const uint32_t code = found->second;
    // The length follows from the code alone: pairs start at 0x8100, so anything above 0xFF takes
    // two bytes.
    const size_t length = code > 0xFF ? 2 : 1;
    if (*outLeft < length) return fail(E2BIG);
    if (length == 2) (*out)[0] = static_cast<char>(code >> 8), (*out)[1] = static_cast<char>(code);
    else (*out)[0] = static_cast<char>(code);
    *out += length, *outLeft -= length, *in += 4, *inLeft -= 4;
  }
  return 0;
}

bool named(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }

}  // namespace

// The descriptor is the Direction value itself cast to a pointer, so nothing is allocated. Its
// values 1 and 2 can't be confused with the -1 that reports failure. Names match in any letter
// case, but suffixes or aliases are refused.
iconv_t torvaneCp932IconvOpen(const char* to, const char* from) {
  if (named(to, "UTF-32LE") && named(from, "CP932"))
    return reinterpret_cast<iconv_t>(static_cast<intptr_t>(Direction::ToUnicode));
  if (named(to, "CP932") && named(from, "UTF-32LE"))
    return reinterpret_cast<iconv_t>(static_cast<intptr_t>(Direction::ToCp932));
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t torvaneCp932Iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft) {
  if (!in || !*in) return 0;  // a reset: the conversion keeps no state
  switch (static_cast<Direction>(reinterpret_cast<intptr_t>(converter))) {
    case Direction::ToUnicode: return toUnicode(in, inLeft, out, outLeft);
    case Direction::ToCp932: return toCp932(in, inLeft, out, outLeft);
  }
  // Reached by a descriptor that is neither direction, such as the -1 of a failed open.
  return fail(EBADF);
}

int torvaneCp932IconvClose(iconv_t) { return 0; }
