// The two compressions of the archives: LZSS and SPB, decoded exactly, round trips through the
// authoring encoders, and damaged streams.

#include "archive/lzss.h"
#include "graphics/spb.h"
#include "tools/bit_writer.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>

namespace torvane::archive {
namespace {

using tools::BitWriter;

// Checks both decoders from two sides. Streams written bit by bit with BitWriter fix the formats
// themselves, with results worked out by hand, so that a mistake shared by encoder and decoder
// cannot hide. Generated samples then go through encoder and decoder, and are repeatable because
// their generators are seeded from the sizes. Cut streams behave differently in the two: LZSS
// gives fewer bytes, while SPB keeps the full image size once its four-byte header is there.
constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// --- LZSS ---

TEST(LzssDecode, LiteralFollowedByTooFewBitsForAnItemYieldsOneByte) {
  // 1, 0x41, then seven zero bits: a copy would need twelve more.
  EXPECT_EQ(lzssDecode(std::vector<uint8_t>{0xA0, 0x80}, 100), bytesOf("A"));
}

// A copy is a 0 bit, an 8-bit window position and a 4-bit length counted from 2, so 15 means 17
// bytes. Output enters the window at 239, so the copy first reads the prefilled space at 238 and
// then the spaces it has just written.
TEST(LzssDecode, CopyFromPosition238AtTheStartGivesSeventeenSpaces) {
  BitWriter bits;
  bits.put(0, 1);
  bits.put(238, 8);
  bits.put(15, 4);
  EXPECT_EQ(lzssDecode(bits.finish(), 100), std::vector<uint8_t>(17, 0x20));
}

// Length 4 means 4 + 2 = 6 bytes, but only two are ready at 239. The copy must go byte by byte:
// its third read, at 241, needs what its first write put there.
TEST(LzssDecode, CopyReadsBytesItWritesItself) {
  BitWriter bits;
  for (char c : std::string("ab")) bits.put(1, 1), bits.put(static_cast<uint8_t>(c), 8);
  bits.put(0, 1);
  bits.put(239, 8);  // where "ab" went
  bits.put(4, 4);    // six bytes: longer than what was there
  EXPECT_EQ(lzssDecode(bits.finish(), 100), bytesOf("abababab"));
}

// The item asks for 17 bytes and the limit is 5, so the limit has to hold for each byte, not just
// between items.
TEST(LzssDecode, StopsWhenTheOutputBlockIsFullEvenInsideACopy) {
  BitWriter bits;
  bits.put(0, 1);
  bits.put(0, 8);
  bits.put(15, 4);
  EXPECT_EQ(lzssDecode(bits.finish(), 5), std::vector<uint8_t>(5, 0x20));
}

TEST(LzssDecode, HugeDeclaredSizeAllocatesOnlyWhatTheInputCanExpandTo) {
  std::vector<uint8_t> zeros(64, 0);  // copies of 2 bytes each 13 bits
  std::vector<uint8_t> output = lzssDecode(zeros, kNoLimit);
  // 512 bits hold 39 whole items of 13 bits, which give 78 bytes; the 5 bits left over give
  // nothing.
  EXPECT_EQ(output.size(), 64u * 8 / 13 * 2);
  // No item yields more than 17 bytes for 13 bits, so the bound is 39 × 17 + 17 = 680. Reserving
  // the declared size, nearly 4 GiB, would fail here.
  EXPECT_LE(output.capacity(), 64u * 8 / 13 * 17 + 17);
}

std::vector<uint8_t> sampleData(const std::string& kind, size_t size) {
  std::vector<uint8_t> data(size);
  std::mt19937 random(static_cast<unsigned>(size));
  for (size_t i = 0; i < size; ++i) {
    if (kind == "zeros") data[i] = 0;
    if (kind == "random") data[i] = static_cast<uint8_t>(random());
    // The literal has 21 characters before its terminator. The index runs 0, 7, 14 and round again
    // for 13 bytes, then i / 13 shifts it by one, so matches keep starting and breaking off.
    if (kind == "text") data[i] = static_cast<uint8_t>("the quick brown fox, "[(i * 7 + i / 13) % 21]);
    if (kind == "spaces") data[i] = random() % 5 == 0 ? 'x' : ' ';
  }
  return data;
}

struct RoundTripCase {
  const char* kind;
  size_t size;
};

// googletest finds this by argument-dependent lookup and names the failing case with it instead of
// dumping the struct's bytes.
void PrintTo(const RoundTripCase& test, std::ostream* out) { *out << test.kind << ", " << test.size << " bytes"; }

class LzssRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssRoundTrip, DecodesBackToTheInput) {
  std::vector<uint8_t> input = sampleData(GetParam().kind, GetParam().size);
  std::vector<uint8_t> stream = tools::lzssEncode(input);
  EXPECT_EQ(lzssDecode(stream, static_cast<uint32_t>(input.size())), input);
  // The stream ends itself: no limit gives no more bytes.
  EXPECT_EQ(lzssDecode(stream, kNoLimit), input);
}

// 16, 17 and 18 lie around the longest copy, 256 and 257 around the window size, and 65535 to
// 65537 around the 16-bit limit. Size 0 checks that an empty input yields no bytes even without a
// limit.
INSTANTIATE_TEST_SUITE_P(
    EdgeSizes, LzssRoundTrip,
    ::testing::ValuesIn(std::vector<RoundTripCase>{
        {"random", 0}, {"random", 1}, {"random", 2}, {"zeros", 16}, {"zeros", 17}, {"zeros", 18}, {"spaces", 239},
        {"spaces", 256}, {"text", 257}, {"random", 65535}, {"zeros", 65536}, {"text", 65537}, {"spaces", 100000},
        {"random", 1 << 18}}),
    [](const auto& info) { return std::string(info.param.kind) + "_" + std::to_string(info.param.size); });

TEST(LzssDecode, EveryTruncationOfAStreamGivesAPrefixOfTheData) {
  std::vector<uint8_t> input = sampleData("text", 3000);
  std::vector<uint8_t> stream = tools::lzssEncode(input);
  size_t previous = 0;
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    std::vector<uint8_t> output = lzssDecode(std::span(stream).first(cut), kNoLimit);
    // This comes before std::equal, which would read past the end of input if the output were
    // longer.
    ASSERT_LE(output.size(), input.size());
    ASSERT_TRUE(std::equal(output.begin(), output.end(), input.begin())) << "cut at " << cut;
    ASSERT_GE(output.size(), previous);
    previous = output.size();
  }
  EXPECT_EQ(previous, input.size());
}

TEST(LzssDecodeToFile, WritesTheSameBytesAcrossManyBlocks) {
  std::vector<uint8_t> input = sampleData("spaces", 300000);
  std::vector<uint8_t> stream = tools::lzssEncode(input);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(lzssDecodeToFile(stream, file));
  std::rewind(file);
  // One byte more than expected, so that a file that is too long shows up as a size difference.
  std::vector<uint8_t> written(input.size() + 1);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, input);
}

// --- SPB ---

std::vector<uint8_t> spbHeader(BitWriter& bits, int width, int height) {
  // Width comes first, each number with its high byte first: a 3 × 1 image starts 0, 3, 0, 1.
  bits.put(static_cast<uint32_t>(width), 16);
  bits.put(static_cast<uint32_t>(height), 16);
  return {};
}

std::array<uint8_t, 3> pixel(const graphics::Surface& surface, int x, int y) {
  const uint8_t* at = surface.rowFromTop(y) + x * 3;
  return {at[0], at[1], at[2]};
}

// Each plane is an 8-bit first value, then groups of a 3-bit code and four values. The group is
// read even though no pixel is left; skipping it would start the second plane inside it, at 0xDD
// instead of 0x20.
TEST(SpbDecode, OnePixelImageReadsOneGroupPerPlaneAndStoresNoneOfIt) {
  BitWriter bits;
  spbHeader(bits, 1, 1);
  for (uint32_t value : {0x10u, 0x20u, 0x30u}) {
    bits.put(value, 8);
    bits.put(6, 3);  // width 8: four new values, none stored
    for (int i = 0; i < 4; ++i) bits.put(0xEE, 8);
  }
  std::optional<graphics::Surface> image = graphics::spbDecode(bits.finish());
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 0, 0), (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));
}

TEST(SpbDecode, CodeSevenThenZeroStepsByOneBitValues) {
  // 4 × 1: values 1 and 0 mean +1 and no change; the fourth value falls below the image.
  BitWriter bits;
  spbHeader(bits, 4, 1);
  for (int plane = 0; plane < 3; ++plane) {
    bits.put(100, 8);
    bits.put(0b1110, 4);
    for (uint32_t step : {1u, 0u, 1u, 1u}) bits.put(step, 1);
  }
  std::optional<graphics::Surface> image = graphics::spbDecode(bits.finish());
  ASSERT_TRUE(image);
  for (auto [x, expected] : {std::pair{0, 100}, {1, 101}, {2, 101}, {3, 102}})
    EXPECT_EQ(pixel(*image, x, 0)[1], expected) << "x " << x;
}

// Codes below 6 hold steps: an odd value v adds (v + 1) / 2 and an even one subtracts v / 2. So 21
// gives 261 − 256 = 5, and 64 gives 5 − 32 + 256 = 229.
TEST(SpbDecode, StepsWrapAroundAndEvenValuesStepDown) {
  BitWriter bits;
  spbHeader(bits, 4, 1);
  for (int plane = 0; plane < 3; ++plane) {
    bits.put(250, 8);
    bits.put(5, 3);  // width 7
    for (uint32_t step : {21u, 0u, 64u, 3u}) bits.put(step, 7);  // +11, ±0, −32, (+2 below the image)
  }
  std::optional<graphics::Surface> image = graphics::spbDecode(bits.finish());
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 1, 0)[2], 5);  // 250 + 11 wraps
  EXPECT_EQ(pixel(*image, 2, 0)[2], 5);
  EXPECT_EQ(pixel(*image, 3, 0)[2], 229);
}

// Rows run alternately right and left. After 4 at the right end, 5 goes directly below it, then 6,
// 7 and 8 run back to x = 0; the 9 falls outside the image.
TEST(SpbDecode, FourWideImageTurnsAtTheRowEnd) {
  // The first group covers x = 1, 2, 3 of the top row and x = 3 of the second row.
  BitWriter bits;
  spbHeader(bits, 4, 2);
  for (int plane = 0; plane < 3; ++plane) {
    bits.put(1, 8);
    bits.put(6, 3);
    for (uint32_t value : {2u, 3u, 4u, 5u}) bits.put(value, 8);
    bits.put(6, 3);
    for (uint32_t value : {6u, 7u, 8u, 9u}) bits.put(value, 8);
  }
  std::optional<graphics::Surface> image = graphics::spbDecode(bits.finish());
  ASSERT_TRUE(image);
  std::vector<int> top, bottom;
  for (int x = 0; x < 4; ++x) top.push_back(pixel(*image, x, 0)[0]), bottom.push_back(pixel(*image, x, 1)[0]);
  EXPECT_EQ(top, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(bottom, (std::vector<int>{8, 7, 6, 5}));
}

// 0xFF + 2 wraps to 1, and the next step gives 3. This rule is what lets a truncated image decode
// to its full size.
TEST(SpbDecode, BitsPastTheEndReadAsOnes) {
  // Only the size: every value is 0xFF, every group code 7 then 1 (width 2), every step 3 (+2).
  std::optional<graphics::Surface> image = graphics::spbDecode(std::vector<uint8_t>{0, 3, 0, 1});
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 0, 0), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(pixel(*image, 1, 0), (std::array<uint8_t, 3>{0x01, 0x01, 0x01}));
  EXPECT_EQ(pixel(*image, 2, 0), (std::array<uint8_t, 3>{0x03, 0x03, 0x03}));
}

// The last header is complete but claims 65535 × 65535 pixels, about 12.9 billion bytes at three
// bytes each.
TEST(SpbDecode, RefusesAShortHeaderAndImpossibleSizes) {
  EXPECT_FALSE(graphics::spbDecode(std::vector<uint8_t>{}));
  EXPECT_FALSE(graphics::spbDecode(std::vector<uint8_t>{0, 1, 0}));
  EXPECT_FALSE(graphics::spbDecode(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

// A zero width or height is a valid image without pixels, unlike the refusals above, which return
// no surface.
TEST(SpbDecode, EmptyImagesDecodeToNoPixels) {
  for (auto size : {std::vector<uint8_t>{0, 0, 0, 5}, std::vector<uint8_t>{0, 5, 0, 0}}) {
    std::optional<graphics::Surface> image = graphics::spbDecode(size);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->pixels.empty());
  }
}

// Each channel drives the encoder differently, so one image exercises small steps, raw values and
// unchanged runs. The third channel jumps by 40 every five pixels and wraps past 255.
graphics::Surface sampleImage(int width, int height) {
  graphics::Surface surface = graphics::Surface::create24(width, height);
  std::mt19937 random(static_cast<unsigned>(width * 1000 + height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* at = surface.rowFromTop(y) + x * 3;
      at[0] = static_cast<uint8_t>(x * 3 + y);                // smooth: small steps
      at[1] = static_cast<uint8_t>(random() % 4 == 0 ? random() : 128);  // jumps: new values
      at[2] = static_cast<uint8_t>((x / 5) * 40);            // flat runs: no change
    }
  }
  return surface;
}

class SpbRoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SpbRoundTrip, DecodesBackToTheSamePixels) {
  auto [width, height] = GetParam();
  graphics::Surface image = sampleImage(width, height);
  std::optional<graphics::Surface> decoded = graphics::spbDecode(tools::spbEncode(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, width);
  EXPECT_EQ(decoded->height, height);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

// After the first pixel, values come in fours. 1x5, 5x1 and 3x7 fill their last group exactly
// (3x7: 1 + 5 × 4), while the others leave values over; 1x5 also turns at every pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, SpbRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}, std::pair{2, 2},
                                           std::pair{4, 2}, std::pair{3, 7}, std::pair{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST(SpbDecode, TruncatedImageKeepsItsSizeAndTheDecodedTop) {
  graphics::Surface image = sampleImage(64, 64);
  std::vector<uint8_t> stream = tools::spbEncode(image);
  // Cut 4 leaves the header alone and cut 5 adds the first value of the first plane; anything
  // shorter than 4 would be refused.
  for (size_t cut : {size_t{4}, size_t{5}, stream.size() / 3, stream.size() - 1}) {
    std::optional<graphics::Surface> decoded = graphics::spbDecode(std::span(stream).first(cut));
    ASSERT_TRUE(decoded) << cut;
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 64);
  }
  // The top row of the first plane comes before a cut at the first third.
  std::optional<graphics::Surface> third = graphics::spbDecode(std::span(stream).first(stream.size() / 3));
  // The top row needs at most 8 + 16 × 35 bits, 71 bytes. Each plane has 1024 groups of at least 3
  // bits, so a third of the stream holds well over that.
  for (int x = 0; x < 64; ++x) EXPECT_EQ(pixel(*third, x, 0)[0], pixel(image, x, 0)[0]) << x;
}

}  // namespace
}  // namespace torvane::archive
