// Plug-in files that must not reach the dynamic loader: libraries cut short, whose segments
// would be mapped past the end of the file, and names that are pipes or folders. Each is a
// library without entry points, whatever kind of plug-in it was meant to be.

#include "base/game_files.h"
#include "base/file_bytes.h"
#include "plugin/library_cache.h"
#include "plugin/shared_object_check.h"
#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path) { return base::readFileBytes(path).value(); }

// A small ELF file of either class and byte order: the header, the program header table at
// `tableOffset` and zeros up to `size`.
struct ElfImage {
  // One program header. The same number is written as size in the file and size in memory, so a
  // segment never asks for zero-filled memory beyond its file bytes.
  struct Segment {
    uint32_t type = PT_LOAD;
    uint64_t offset = 0;
    uint64_t fileBytes = 0;
  };
  bool wide = true;
  bool bigEndian = false;
  uint16_t type = ET_DYN;
  uint16_t entrySize = 0;  // 0: the right size for the class
  // 64 is the size of the 64-bit header, so the table follows it directly. The 32-bit header has
  // 52 bytes, which leaves 12 zeros before the table.
  uint64_t tableOffset = 64;
  std::vector<Segment> segments;
  size_t size = 4096;

  // Writes the header and then the table through one cursor, `at`. Fields must be put in the order
  // of the ELF structures, because nothing but the widths of the earlier ones decides where a
  // field lands.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(size);
    size_t at = 0;
    // Bytes past the end of the image are dropped while the cursor still moves on. A short image
    // is thus the beginning of the longer one, and a table that runs over the end is simply cut.
    auto put = [&](uint64_t value, int width) {
      for (int i = 0; i < width; ++i) {
        // The value 3 in two bytes uses shifts 0 and 8 when little endian, giving 03 00, and
        // shifts 8 and 0 when big endian, giving 00 03.
        int shift = 8 * (bigEndian ? width - 1 - i : i);
        if (at < out.size()) out[at] = static_cast<uint8_t>(value >> shift);
        ++at;
      }
    };
    const int address = wide ? 8 : 4;
    const uint8_t identity[] = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3,
                                static_cast<uint8_t>(wide ? ELFCLASS64 : ELFCLASS32),
                                static_cast<uint8_t>(bigEndian ? ELFDATA2MSB : ELFDATA2LSB), EV_CURRENT};
    for (uint8_t byte : identity) put(byte, 1);
    // The identity is 16 bytes long but seven are written; the rest stays zero.
    at = EI_NIDENT;
    put(type, 2);
    put(EM_X86_64, 2);
    put(EV_CURRENT, 4);
    put(0, address);  // entry
    put(tableOffset, address);
    put(0, address);  // section headers
    put(0, 4);        // flags
    put(wide ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr), 2);
    put(entrySize ? entrySize : wide ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr), 2);
    // The header's remaining fields describe sections. They stay zero, in keeping with the section
    // header offset of 0 above.
    put(segments.size(), 2);
    at = tableOffset;
    for (const Segment& segment : segments) {
      put(segment.type, 4);
      // The flags follow the type in a 64-bit entry, where they keep the 8-byte fields aligned,
      // but come after the memory size in a 32-bit one. Hence the two conditional writes.
      if (wide) put(PF_R, 4);
      put(segment.offset, address);
      put(0, address);  // virtual address
      put(0, address);  // physical address
      put(segment.fileBytes, address);
      put(segment.fileBytes, address);  // memory size
      if (!wide) put(PF_R, 4);
      put(4096, address);  // alignment
    }
    return out;
  }
};

// The shape most tests start from: one segment of the whole file.
ElfImage wholeFileImage() { return ElfImage{.segments = {{PT_LOAD, 0, 4096}}}; }

struct LayoutCase {
  const char* name;
  // Applied to an image that fits, so that what the case changes is what decides the result.
  std::function<void(ElfImage&)> change;
  bool fits;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const LayoutCase& test, std::ostream* out) { *out << test.name; }

class ElfLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ElfLayout, FitsOnlyWhenEverythingMappedLiesInTheFile) {
  ElfImage image = wholeFileImage();
  GetParam().change(image);
  EXPECT_EQ(plugin::elfLayoutFits(image.bytes()), GetParam().fits);
}

constexpr uint64_t kMaximum = std::numeric_limits<uint64_t>::max();

// Sums tell the cases apart. A note of 200 bytes at 4000 ends at 4200, past 4096, and counts
// although it is not loaded. A segment of 16 bytes at kMaximum - 7 would end at 8 after wrapping,
// so a check that merely adds would accept it. An empty segment maps nothing, so its offset does
// not matter. A table at 4096 - 20 leaves 20 bytes for an entry of 56, and an entry size of 32
// belongs to the 32-bit class.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElfLayout,
    ::testing::Values(
        LayoutCase{"a_segment_to_the_last_byte", [](ElfImage&) {}, true},
        LayoutCase{"a_segment_one_byte_past_the_end", [](ElfImage& image) { image.segments[0].fileBytes = 4097; }, false},
        LayoutCase{"a_segment_starting_past_the_end", [](ElfImage& image) { image.segments[0] = {PT_LOAD, 8192, 1}; },
                   false},
        LayoutCase{"a_segment_whose_end_wraps_around",
                   [](ElfImage& image) { image.segments[0] = {PT_LOAD, kMaximum - 7, 16}; }, false},
        LayoutCase{"a_note_past_the_end",
                   [](ElfImage& image) { image.segments.push_back({PT_NOTE, 4000, 200}); }, false},
        LayoutCase{"an_empty_segment_anywhere",
                   [](ElfImage& image) { image.segments.push_back({PT_GNU_STACK, kMaximum, 0}); }, true},
        LayoutCase{"nothing_to_load", [](ElfImage& image) { image.segments[0].type = PT_NOTE; }, false},
        LayoutCase{"no_program_headers", [](ElfImage& image) { image.segments.clear(); }, false},
        LayoutCase{"program_headers_past_the_end", [](ElfImage& image) { image.tableOffset = 4096 - 20; }, false},
        LayoutCase{"program_headers_at_a_wrapping_offset", [](ElfImage& image) { image.tableOffset = kMaximum - 8; },
                   false},
        LayoutCase{"program_headers_of_the_wrong_size", [](ElfImage& image) { image.entrySize = 32; }, false},
        LayoutCase{"an_executable", [](ElfImage& image) { image.type = ET_EXEC; }, false},
        LayoutCase{"a_header_cut_short", [](ElfImage& image) { image.size = 40; }, false},
        LayoutCase{"the_32_bit_class", [](ElfImage& image) { image.wide = false; }, true},
        LayoutCase{"the_32_bit_class_past_the_end",
                   [](ElfImage& image) {
                     image.wide = false;
                     image.segments[0].fileBytes = 5000;
                   },
                   false},
        LayoutCase{"big_endian", [](ElfImage& image) { image.bigEndian = true; }, true},
        LayoutCase{"big_endian_past_the_end",
                   [](ElfImage& image) {
                     image.bigEndian = true;
                     // Starts exactly at the end of the file, so its single byte is already
                     // outside.
                     image.segments.push_back({PT_LOAD, 4096, 1});
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElfLayout, ARealLibraryFitsWholeAndNotCutShort) {
  const std::vector<uint8_t> library = fileBytes(TORVANE_SAMPLE_PLUGIN);
  EXPECT_TRUE(plugin::elfLayoutFits(library));
  EXPECT_FALSE(plugin::elfLayoutFits({}));
  // The cuts go through the parts in turn: 4 bytes keep just the magic number, 40 end inside the
  // 64-byte header, and 84 leave 20 bytes after it. The larger ones leave more of the library but
  // not all of it.
  for (size_t cut : {4ul, 40ul, 64ul + 20, 600ul, 3000ul, 8000ul}) {
    // Taking more than the span holds is undefined behaviour, so a sample library that became
    // smaller must stop the test here.
    ASSERT_LT(cut, library.size());
    EXPECT_FALSE(plugin::elfLayoutFits(std::span(library).first(cut))) << cut;
  }
}

// What can be at a plug-in's name instead of a whole library.
struct Damage {
  const char* name;
  // Puts the damaged thing at `at`, where nothing may exist yet: mkfifo and create_symlink fail on
  // a name in use. Kinds of damage that do not start from a library ignore the first argument.
  std::function<void(const fs::path& library, const fs::path& at)> make;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The size must be below that of the library, since resize would otherwise pad it with zeros. A
// failed assertion leaves just this function; the test that called it goes on.
void cutShort(const fs::path& library, const fs::path& at, size_t size) {
  std::vector<uint8_t> bytes = fileBytes(library);
  bytes.resize(size);
  ASSERT_EQ(base::writeFileBytes(at, bytes), "");
}

// Used twice: on the file check alone, and in whole runs of the program for each kind of plug-in.
// The link leads to a device that can be read without end, so reading it whole would never finish.
const Damage kDamages[] = {
    {"cut_at_600", [](const fs::path& library, const fs::path& at) { cutShort(library, at, 600); }},
    {"cut_at_3000", [](const fs::path& library, const fs::path& at) { cutShort(library, at, 3000); }},
    {"cut_at_8000", [](const fs::path& library, const fs::path& at) { cutShort(library, at, 8000); }},
    // Opening a pipe for reading waits for a writer that never comes.
    {"a_pipe", [](const fs::path&, const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
    {"a_folder", [](const fs::path&, const fs::path& at) { fs::create_directory(at); }},
    {"a_link_to_a_device", [](const fs::path&, const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
};

TEST(SharedObjectFile, OnlyAWholeRegularLibraryFits) {
  GameFolder folder;
  const fs::path whole = folder.path() / "whole.so";
  fs::copy_file(TORVANE_SAMPLE_PLUGIN, whole);
  auto fits = [](const fs::path& path) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once. A folder can be opened
    // for reading as well, so each kind of damage gets as far as the check itself.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    EXPECT_GE(descriptor, 0) << path;
    bool result = plugin::sharedObjectFits(descriptor);
    ::close(descriptor);
    return result;
  };
  EXPECT_TRUE(fits(whole));
  for (const Damage& damage : kDamages) {
    const fs::path at = folder.path() / (std::string(damage.name) + ".so");
    damage.make(TORVANE_SAMPLE_PLUGIN, at);
    EXPECT_FALSE(fits(at)) << damage.name;
  }
}

// Every kind of plug-in, each with a script that needs one of its entry points, and what the run
// says when the library has none.
struct PluginKind {
  const char* name;
  const char* library;  // the file the plug-in is built as
  // Scripts ask for the plug-in with the ending .dll, while the file in the folder ends in .so.
  const char* fileName;  // its name in the game folder
  const char* define;
  const char* body;
  // The message comes from the command that needs the entry point, not always from the one naming
  // the library: for a layer it is layermessage that fails, not setlayer.
  const char* error;
};
void PrintTo(const PluginKind& kind, std::ostream* out) { *out << kind.name; }

const PluginKind kKinds[] = {
    {"exec_dll", TORVANE_SAMPLE_PLUGIN, "sample.so", "", "exec_dll \"sample.dll/add 1 2\"",
     "エラー: exec_dllへのDLL指定が不正です"},
    {"setlayer", TORVANE_SAMPLE_PLUGIN, "sample.so", "setlayer 3,0,\"sample.dll/40 30 32 ff8000\"",
     "layermessage 3,\"ticks\"", "エラー: そのレイヤにはメッセージ関数がありません。"},
    {"effect", TORVANE_TEST_EFFECT, "testeffect.so", "", "print 99,400,\"testeffect.dll/fill 320 240\"",
     "エラー: エフェクトに指定したDLLが不正です"},
    {"spi", TORVANE_TEST_DECODER, "testdecoder.so", "spi \"testdecoder.dll|tdi\"", "bg \"pic.tdi\",1",
     "decoder plug-in testdecoder.dll cannot be loaded or has no GetPicture"},
    {"soundpressplgin", TORVANE_TEST_SOUND_PRESS, "testpress.so", "soundpressplgin \"testpress.dll|SND\"",
     "dwave 3,\"se.snd\"", "ロードエラー: ファイルse.sndを開けません。"},
};

class DamagedPlugin : public ::testing::TestWithParam<std::tuple<PluginKind, Damage>> {};

TEST_P(DamagedPlugin, HasNoEntryPoints) {
  const auto& [kind, damage] = GetParam();
  GameFolder game;
  damage.make(kind.library, game.path() / kind.fileName);
  // The picture and the sound are there for the spi and soundpressplgin scripts, so that those
  // fail because of the plug-in and not for want of a file. The other kinds do not use them.
  game.writeBytes("pic.tdi", "TDI1");
  game.writeBytes("se.snd", "PRESS" + wavOfMilliseconds(100));
  // The mov after the command marks that the script went on. An error must end the run first, so
  // %1 is missing from the dump below.
  game.writeScript("0.txt", gameScript(std::string(kind.body) + "\nmov %1,1", kind.define));
  // The limit turns a run that hangs on a pipe or an endless device into a failure.
  RunResult run = runHeadless(game, {.killAfterSeconds = 20});
  EXPECT_EQ(run.status, 1) << run.standardError;
  EXPECT_NE(run.standardError.find(kind.error), std::string::npos) << run.standardError;
  EXPECT_EQ(run.dump().count("%1"), 0u);
}

// Each of the 5 kinds meets each of the 6 damages, 30 runs in all, with names such as spi_a_pipe.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedPlugin, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The loader knows libraries by the name they were opened with; a library it keeps after the
// cache let it go must not be handed out again for another library opened later.
TEST(LibraryCache, ALibraryTheLoaderKeepsIsNotTakenForTheNextOne) {
  // Both folders hold a plugin.so, so the two libraries differ in folder and content but not in
  // file name.
  GameFolder first, second;
  fs::copy_file(TORVANE_TEST_KEPT_EFFECT, first.path() / "plugin.so");
  fs::copy_file(TORVANE_TEST_DECODER, second.path() / "plugin.so");
  {
    base::GameFiles files(first.path());
    plugin::LibraryCache cache(files);
    // Makes sure the first library was really loaded. The block then ends and destroys the cache,
    // while the loader keeps the library.
    EXPECT_NE(cache.entryPoint("plugin.dll", "Effect"), nullptr);
  }
  base::GameFiles files(second.path());
  plugin::LibraryCache cache(files);
  // The decoder has GetPicture and no Effect, the kept library has Effect. Were the kept one
  // handed out again, the check on the next line would fail.
  EXPECT_NE(cache.entryPoint("plugin.dll", "GetPicture"), nullptr);
  EXPECT_EQ(cache.entryPoint("plugin.dll", "Effect"), nullptr);
}

}  // namespace
}  // namespace torvane::testing
