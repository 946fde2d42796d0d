// The one whole-file reader and writer: what is not a regular file is refused with a reason,
// and a write that fails says so.

#include "base/file_bytes.h"

#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// Runs the reader, the writer, the staged writer and the clean-up against real folders, pipes and
// devices. The reader returns no value and fills in a reason on failure; the writer and commit
// return the reason itself, empty on success. New content waits in a temporary file beside its
// target, named with ".tmp" and the process id. The tests therefore count folder entries to show
// that none stays behind, which relies on each GameFolder starting empty.
TEST(ReadFileBytes, ReadsARegularFileWhole) {
  GameFolder folder;
  // The explicit length keeps the zero byte; without it the string would end after "a".
  folder.writeBytes("data.bin", std::string("a\0b", 3));
  std::string failure;
  auto bytes = base::readFileBytes(folder.path() / "data.bin", &failure);
  ASSERT_TRUE(bytes) << failure;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string("a\0b", 3));
}

TEST(ReadFileBytes, RefusesWhatIsNotARegularFileWithTheReason) {
  GameFolder folder;
  fs::create_directory(folder.path() / "sub");
  // Nothing ever opens the other end, so a plain blocking open of this pipe would hang the test.
  ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {folder.path() / "sub", "is a folder"},
      {folder.path() / "pipe", "is not a regular file"},  // refused at once, not waited on
      {"/dev/zero", "is not a regular file"},
      {folder.path() / "missing", "No such file or directory"},
  };
  for (const auto& test : cases) {
    std::string failure;
    EXPECT_FALSE(base::readFileBytes(test.path, &failure)) << test.path;
    EXPECT_EQ(failure, "cannot read " + test.path.string() + ": " + test.reason);
  }
}

// The old text is longer on purpose: overwriting in place without cutting the file would leave
// "new and longer".
TEST(WriteFileBytes, ReplacesAFileAndLeavesNothingElse) {
  GameFolder folder;
  folder.writeBytes("out.txt", "old and longer");
  EXPECT_EQ(base::writeFileBytes(folder.path() / "out.txt", std::string("new")), "");
  EXPECT_EQ(folder.readBytes("out.txt"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileBytes, AFailedWriteGivesTheReason) {
  GameFolder folder;
  fs::create_directory(folder.path() / "sub");
  EXPECT_EQ(base::writeFileBytes(folder.path() / "sub", std::string("x")),
            "cannot write " + (folder.path() / "sub").string() + ": is a folder");
  EXPECT_EQ(base::writeFileBytes(folder.path() / "missing" / "out.txt", std::string("x")),
            "cannot write " + (folder.path() / "missing" / "out.txt").string() + ": No such file or directory");
  // Just "sub" remains: neither failure left a temporary file, and the missing parent folder was
  // not created.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// /dev/full can be opened but fails each write for lack of space. Renaming a temporary file over a
// device would, with enough rights, replace the device node itself.
TEST(WriteFileBytes, ADeviceIsWrittenInPlaceAndAFullOneFails) {
  EXPECT_EQ(base::writeFileBytes("/dev/full", std::string("x")), "cannot write /dev/full: No space left on device");
  EXPECT_EQ(base::writeFileBytes("/dev/null", std::string("x")), "");
  struct stat status {};
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));  // never replaced by a file of that name
  EXPECT_FALSE(fs::exists("/dev/full.tmp" + std::to_string(getpid())));
}

// With Refuse even /dev/null is turned down, though the default accepts it. The pipe has no
// reader, so a blocking open for writing would never return.
TEST(WriteFileBytes, AKeptFileRefusesWhatIsNotARegularFileAndNeverBlocksOnAPipe) {
  GameFolder folder;
  ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  for (const fs::path& path : {folder.path() / "pipe", fs::path("/dev/null")}) {
    EXPECT_EQ(base::writeFileBytes(path, std::string("x"), base::NonRegular::Refuse),
              "cannot write " + path.string() + ": is not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(folder.path() / "pipe"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(StagedFile, ReplacesNothingUntilCommittedAndLeavesNothingWhenDropped) {
  GameFolder folder;
  folder.writeBytes("a", "old a");
  folder.writeBytes("b", "old b");
  {
    // The 5 is the length of the content in bytes. Leaving this block without commit must remove
    // the staged file and keep the old content.
    base::StagedFile a(folder.path() / "a", "new a", 5);
    ASSERT_EQ(a.failure(), "");
    EXPECT_EQ(folder.readBytes("a"), "old a");
  }
  EXPECT_EQ(folder.readBytes("a"), "old a");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
  // Both files are staged before either is committed, so a failure while staging the second would
  // still leave both old files in place.
  base::StagedFile a(folder.path() / "a", "new a", 5);
  base::StagedFile b(folder.path() / "b", "new b", 5);
  EXPECT_EQ(a.commit(), "");
  EXPECT_EQ(b.commit(), "");
  EXPECT_EQ(folder.readBytes("a"), "new a");
  EXPECT_EQ(folder.readBytes("b"), "new b");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// A name goes only if the part before ".tmp" passes the caller's test and the rest is exactly the
// decimal id of a process that has ended. A leading zero, a trailing letter, 0, −1 and a number
// too large for an id all keep their files.
TEST(RemoveStaleTemporaries, RemovesOnlyOurNamesOfEndedWriters) {
  GameFolder folder;
  const std::string ended = std::to_string(endedProcessId());
  const std::string running = std::to_string(getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"save1.dat.tmp" + ended, true},
      {"save1.dat.tmp" + running, false},  // a write under way
      {"other.txt.tmp" + ended, false},    // not a name of ours
      {"save1.dat.tmp0" + ended, false},   // never written so
      {"save1.dat.tmp" + ended + "x", false},
      {"save1.dat.tmp", false},
      {"save1.dat.tmp0", false},
      {"save1.dat.tmp-1", false},
      {"save1.dat.tmp99999999999999999999", false},
      {"save1.dat", false},
  };
  // All the files exist before the single call, so each must be judged by its own name among the
  // others.
  for (const auto& test : cases) folder.writeBytes(test.name, "x");
  base::removeStaleTemporaries(folder.path(), [](std::string_view name) { return name == "save1.dat"; });
  for (const auto& test : cases) EXPECT_EQ(fs::exists(folder.path() / test.name), !test.removed) << test.name;
}

}  // namespace
}  // namespace torvane::testing
