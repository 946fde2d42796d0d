// The web build converts CP932 through tables taken from this C library; every character must
// convert there exactly as here, both ways, or the web build would read scripts differently.

#include "cp932_iconv.h"

#undef iconv_open
#undef iconv
#undef iconv_close

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Converters {
  iconv_t (*open)(const char*, const char*);
  size_t (*convert)(iconv_t, char**, size_t*, char**, size_t*);
  int (*close)(iconv_t);
};
const Converters kSystem{::iconv_open, ::iconv, ::iconv_close};
const Converters kWeb{torvaneCp932IconvOpen, torvaneCp932Iconv, torvaneCp932IconvClose};

// The output bytes, or "failed" and the errno.
std::string convert(const Converters& converters, const char* to, const char* from, std::vector<unsigned char> in) {
  iconv_t converter = converters.open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return "no converter";
  char out[16];
  char* inPointer = reinterpret_cast<char*>(in.data());
  char* outPointer = out;
  size_t inLeft = in.size(), outLeft = sizeof out;
  const size_t result = converters.convert(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  converters.close(converter);
  if (result == static_cast<size_t>(-1)) return "failed";
  return std::string(out, sizeof out - outLeft);
}

TEST(WebCp932, EveryByteAndPairConvertsAsTheCLibraryConvertsIt) {
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    std::vector<unsigned char> in = code < 0x100 ? std::vector<unsigned char>{static_cast<unsigned char>(code)}
                                                 : std::vector<unsigned char>{static_cast<unsigned char>(code >> 8),
                                                                              static_cast<unsigned char>(code)};
    if (in.size() == 2 && in[0] < 0x81) continue;
    const std::string expected = convert(kSystem, "UTF-32LE", "CP932", in);
    // Pairs the C library reads as two characters are not single characters of the code page.
    if (expected.size() > 4) continue;
    ASSERT_EQ(convert(kWeb, "UTF-32LE", "CP932", in), expected) << "code " << std::hex << code;
  }
}

TEST(WebCp932, EveryBasicPlaneCharacterConvertsBackAsTheCLibraryConvertsIt) {
  for (uint32_t unicode = 0; unicode <= 0xFFFF; ++unicode) {
    std::vector<unsigned char> in{static_cast<unsigned char>(unicode), static_cast<unsigned char>(unicode >> 8), 0, 0};
    ASSERT_EQ(convert(kWeb, "CP932", "UTF-32LE", in), convert(kSystem, "CP932", "UTF-32LE", in))
        << "U+" << std::hex << unicode;
  }
}

TEST(WebCp932, OtherCodePagesAndCutCharactersAreRefused) {
  EXPECT_EQ(convert(kWeb, "UTF-8", "CP932", {0x41}), "no converter");
  EXPECT_EQ(convert(kWeb, "UTF-32LE", "CP932", {0x82}), "failed");       // a lead byte alone
  EXPECT_EQ(convert(kWeb, "CP932", "UTF-32LE", {0x41, 0x00}), "failed");  // half a character
}

}  // namespace
