// The code page 932 table at the edges of the engine.

#include "base/cp932.h"

#include <gtest/gtest.h>

namespace torvane::base {
namespace {

struct Mapping {
  const char* sjis;
  const char* utf8;
};

// Characters where code page 932 differs from plain Shift-JIS, and its special rows.
TEST(Cp932, MapsBothWays) {
  const Mapping mappings[] = {
      {"\x81\x60", "\xEF\xBD\x9E"},  // wave dash is the full-width tilde here
      {"\x5C", "\\"},                // 0x5C stays the backslash
      {"\x7E", "~"},
      {"\x87\x40", "①"},            // NEC special row
      {"\xFA\x40", "ⅰ"},            // IBM extension
      {"\xB1", "ｱ"},                 // half-width katakana
      {"\x82\xA0\x8A\xBF", "あ漢"},
      {"\x81\x79\x81\x7A", "【】"},
  };
  for (const Mapping& mapping : mappings) {
    EXPECT_EQ(sjisToUtf8(mapping.sjis), mapping.utf8) << mapping.utf8;
    EXPECT_EQ(utf8ToSjis(mapping.utf8), mapping.sjis) << mapping.utf8;
  }
}

TEST(Cp932, DuplicateCharactersTakeOnePreferredCode) {
  // ￢ has a JIS code and an NEC-selected IBM code; both decode, the JIS one is written back.
  EXPECT_EQ(sjisToUtf8("\x81\xCA"), "￢");
  EXPECT_EQ(sjisToUtf8("\xEE\xF9"), "￢");
  EXPECT_EQ(utf8ToSjis("￢"), "\x81\xCA");
}

TEST(Cp932, SingleBytesTheConverterRejectsSurviveARoundTrip) {
  for (const char* byte : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF"}) EXPECT_EQ(utf8ToSjis(sjisToUtf8(byte)), byte);
}

TEST(Cp932, BrokenInputDoesNotFail) {
  EXPECT_EQ(sjisToUtf8("\x82"), "\xEF\xBF\xBD");     // a lead byte at the end
  EXPECT_EQ(utf8ToSjis("\xC3"), "?");                // a cut UTF-8 sequence
  EXPECT_EQ(utf8ToSjis("😀"), "?");                  // no code for it
}

}  // namespace
}  // namespace torvane::base
