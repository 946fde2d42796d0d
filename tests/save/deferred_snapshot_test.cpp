// A save point whose snapshot is only noted until a save asks for it: every save file must hold
// exactly the bytes the snapshot taken at once would have given.

#include "base/cp932.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "save/save_game.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// The save files a run leaves, by name, and the error it ended with.
using SaveFiles = std::map<std::string, std::string>;
// Both fields are compared between the two runs of a case, so a difference in file names, in file
// bytes or in the error message fails the test.
struct Saved {
  SaveFiles files;
  std::string error;
};

// Looks at the top level of the game folder only. The map sorts by name, so the comparison does
// not depend on the order in which the folder is listed.
SaveFiles saveFilesOf(const GameFolder& game) {
  SaveFiles files;
  for (const fs::directory_entry& entry : fs::directory_iterator(game.path())) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 can match only at the start, which makes it a prefix test: "save1.dat"
    // is taken, while "save1.ss" and "gloval.sav" are left out.
    if (name.rfind("save", 0) == 0 && entry.path().extension() == ".dat") files[name] = game.readBytes(name);
  }
  return files;
}

// Plays one case in a game folder of its own and returns what it left behind. The two runs of a
// case differ only in the eager flag, so any difference in the result comes from when the snapshot
// is taken.
Saved runSaving(const ScriptCase& test, bool eager) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(test.body, test.define));
  InProcessRun run = prepareInProcess(
      game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(test.input), platform::TimeLimit()));
  // Set after the engine exists but before the script plays, so that it holds from the first save
  // point on.
  run.engine->saves.buffer.eager = eager;
  // The program plays from inside the game folder; the button wait reads its files from there.
  const fs::path folder = fs::current_path();
  fs::current_path(game.path());
  playInProcess(run);
  // As the program's own error handling does before it reports the error.
  if (run.error && run.engine->errors.errorSave) save::warnIfNotWritten(save::saveGame(*run.engine, save::kErrorSlot));
  // The current folder belongs to the whole process, so it is put back before the next run or test
  // starts.
  fs::current_path(folder);
  // The files are read while the game folder object still exists. The error is optional and is
  // read only when set; an empty text means the run ended without one.
  return {saveFilesOf(game), run.error ? base::sjisToUtf8(run.error->message) : std::string()};
}

class DeferredSnapshot : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(DeferredSnapshot, SavesTheBytesOfTheSnapshotTakenAtOnce) {
  const Saved eager = runSaving(GetParam(), true);
  // Without this check a case that never saves would pass, since two empty maps are equal.
  ASSERT_FALSE(eager.files.empty()) << "the case must save; " << eager.error;
  const Saved deferred = runSaving(GetParam(), false);
  EXPECT_EQ(deferred.files, eager.files);
  // A case may end in an error, but then both runs must give the same message.
  EXPECT_EQ(deferred.error, eager.error);
}

// The scripts change variables around calls, waits and saves, so a snapshot put off too long would
// hold other values. In the button loop, %0 is 1, then 2 when slot 1 is saved, then 3, which
// leaves the loop, and 7 when slot 2 is saved; its three clicks answer the three button waits.
INSTANTIATE_TEST_SUITE_P(
    Saves, DeferredSnapshot,
    ::testing::Values(
        ScriptCase{"after_return_from_a_gosub", "",
                   "mov %0,1\ngosub *sub\nmov %0,2\nsavegame 1\ngosub *sub\nsavegame 2\nend\n"
                   "*sub\nmov %1,5\nreturn",
                   ""},
        ScriptCase{"the_save_is_the_routines_last_statement", "",
                   "mov %0,1\ngosub *sub\nmov %0,3\nend\n*sub\nmov %0,2\nsavegame 1\nreturn", ""},
        ScriptCase{"in_a_for_loop", "",
                   "for %2=1 to 3\nadd %0,%2\nif %2==2 savegame 1\ngosub *sub\nnext\nmov %0,9\nsavegame 2\nend\n"
                   "*sub\nadd %1,1\nreturn",
                   ""},
        ScriptCase{"variables_changed_between_the_save_point_and_the_save", "",
                   "mov %0,1:mov $0,\"a\"\nページ@\nmov %0,2:mov $0,\"b\"\nsavegame 1\nつぎ\\\nmov %0,3\n"
                   "gosub *sub\nmov $0,\"c\"\nsavegame 2\nend\n*sub\nreturn",
                   "", "wait click 1 1\nwait click 1 1\n"},
        ScriptCase{"from_a_right_click_subroutine", "rgosub *rsub",
                   "mov %0,1\nあ@\nmov %0,10\nsavegame 3\nend\n*rsub\nadd %0,1\ngosub *sub\nif %0==3 savegame 1\n"
                   "if %0==4 savegame 2\nreturn\n*sub\nadd %1,1\nreturn",
                   "", "wait rclick 1 1\nwait rclick 1 1\nwait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"from_a_right_click_subroutine_on_an_empty_page", "rgosub *rsub",
                   "mov %0,1\nあ\\\nmov %0,2\n@\nmov %0,10\nend\n*rsub\nadd %0,1\nsavegame %0\nreturn", "",
                   "wait click 1 1\nwait rclick 1 1\nwait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"from_a_textgosub_routine", "textgosub *tsub",
                   "mov %0,1\nあ@い\\\nmov %0,5\nう@\nend\n*tsub\nadd %0,1\ngosub *sub\nsavegame %0\nsaveon\n"
                   "mov %1,1\nsavegame 9\nreturn\n*sub\nadd %1,2\nreturn",
                   ""},
        ScriptCase{"from_a_pretextgosub_routine", "pretextgosub *pre",
                   "mov %0,1\nあ\\\nmov %0,2\nい@\nう\\\nend\n*pre\nsaveon\nadd %1,1\ngosub *sub\nsavegame %1\n"
                   "return\n*sub\nadd %0,10\nreturn",
                   "", "wait click 1 1\nwait click 1 1\nwait click 1 1\n"},
        ScriptCase{"from_a_button_loop", "",
                   "*loop\nadd %0,1\ngosub *sub\nbtnwait %1\nif %0==2 savegame 1\n"
                   "if %0<3 goto *loop\nmov %0,7\nsavegame 2\nend\n*sub\nadd %2,%0\nprint 1\nreturn",
                   "", "wait click 1 1\nwait click 1 1\nwait click 1 1\n"},
        ScriptCase{"with_a_large_array", "dim ?0[1000]",
                   "mov ?0[5],3\ngosub *sub\nmov ?0[5],4\nページ@\nsavegame 1\nmov ?0[7],2\nsavegame 2\nend\n"
                   "*sub\nmov ?0[6],1\nreturn",
                   "", "wait click 1 1\n"},
        ScriptCase{"by_the_error_routine_after_a_return_without_a_gosub", "errorsave",
                   "mov %0,7\nmov $1,\"x\"\ngosub *sub\nreturn\nend\n*sub\nmov %0,8\nreturn", ""}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
