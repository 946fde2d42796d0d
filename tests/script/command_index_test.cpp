// The command index: one row for every built-in command, carrying what the dispatcher, the save
// points and the checker need to know about it.

#include "script/command_index.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace torvane::script {
namespace {

// One expected row, written by hand rather than read from the table under test, so that a slip in
// the table shows up as a difference between the two. The name is a view into a string literal,
// which lives as long as the program, so the entries can be constexpr and copied freely.
struct IndexedName {
  std::string_view name;
  // Compared with the definitionOnly fact of the row of the same name: "dim" is true here and must
  // be true there, "mov" is false in both. A new command therefore needs its flag chosen here as
  // well as in the table.
  bool definitionOnly;
};

// Every built-in command grouped by subsystem; the flag marks the definition commands.
constexpr IndexedName kIndex[] = {
    // window
    {"ctrlalt", true}, {"getwindowsize", false}, {"isfull", false}, {"minimizewindow", false},
    {"mousecursor", false}, {"useescspc", true}, {"usewheel", true},
    // menu bar
    {"defaultfont", true}, {"deletemenu", true}, {"insertmenu", true}, {"killmenu", true},
    {"menu_automode", false}, {"menu_cd_off", false}, {"menu_cd_on", false}, {"menu_click_def", false},
    {"menu_click_page", false}, {"menu_dwavvol", false}, {"menu_end", false}, {"menu_full", false},
    {"menu_window", false}, {"mode_ext", true}, {"resetmenu", true},
    // executor
    {"definereset", false}, {"end", false}, {"game", true}, {"reset", false},
    // control flow
    {"break", false}, {"defsub", true}, {"for", false}, {"getparam", false}, {"getret", false},
    {"gettag", false}, {"gosub", false}, {"goto", false}, {"if", false}, {"jumpb", false}, {"jumpf", false},
    {"labelexist", false}, {"loadgosub", true}, {"next", false}, {"noreturn", false}, {"notif", false},
    {"pretextgosub", true}, {"return", false}, {"rgosub", true}, {"skip", false}, {"tablegoto", false},
    {"textgosub", true},
    // arithmetic, strings, utilities
    {"add", false}, {"atoi", false}, {"caption", false}, {"cmp", false}, {"cos", false}, {"date", false},
    {"dec", false}, {"dim", true}, {"div", false}, {"filecreate", false}, {"fileexist", false},
    {"fileremove", false}, {"getini", false}, {"getreg", false}, {"getversion", false}, {"inc", false},
    {"input", false}, {"inputnum", false}, {"inputstr", false}, {"intlimit", true}, {"itoa", false},
    {"itoa2", false}, {"len", false}, {"mesbox", false}, {"mid", false}, {"mod", false}, {"mov", false},
    {"mov10", false}, {"mov3", false}, {"mov4", false}, {"mov5", false}, {"mov6", false}, {"mov7", false},
    {"mov8", false}, {"mov9", false}, {"movl", false}, {"mul", false}, {"numalias", true},
    {"okcancelbox", false}, {"readfile", false}, {"rnd", false}, {"rnd2", false}, {"shell", false},
    {"sin", false}, {"split", false}, {"stralias", true}, {"sub", false}, {"tan", false}, {"testfunc", false},
    {"time", false}, {"versionstr", true}, {"winexec", false}, {"yesnobox", false},
    // errors and debugging
    {"chkdbg", true}, {"createdebugwindow", true}, {"errorsave", true}, {"noloaderror", true},
    // text window
    {"erasetextwindow", false}, {"indent", false}, {"linepage", true}, {"linepage2", true}, {"locate", false},
    {"mode_lumeto", true}, {"mode_vyra", true}, {"noteraseman", true}, {"setwindow", false},
    {"setwindow2", false}, {"setwindow3", false}, {"shadedistance", true}, {"tateyoko", false},
    {"textclear", false}, {"textfield", false}, {"texthide", false}, {"textmode", false}, {"textoff", false},
    {"texton", false}, {"textshow", false}, {"underline", true}, {"windowback", true}, {"windowchip", true},
    {"zenkakko", true},
    // text display
    {"automode", true}, {"automode_time", false}, {"automode_time2", false}, {"br", false},
    {"checkpage", false}, {"clickskippage", true}, {"clickstr", true}, {"defaultspeed", true},
    {"getcursorpos", false}, {"getnextline", false}, {"gettext", false}, {"ispage", false}, {"isskip", false},
    {"kidokumode", false}, {"kidokuskip", true}, {"linkcolor", true}, {"puttext", false}, {"rubyoff", false},
    {"rubyon", false}, {"setcolor", false}, {"settextspeed", true}, {"skipoff", false}, {"texec", false},
    {"textcommit", false}, {"textspeed", false}, {"textspeeddefault", false},
    // glyphs
    {"setfont", false}, {"spfont", true},
    // waits
    {"abssetcursor", false}, {"autoclick", false}, {"click", false}, {"clickpos", false},
    {"clickvoice", true}, {"delay", false}, {"gettimer", false}, {"lr_trap", false}, {"lr_trap2", false},
    {"lrclick", false}, {"r_trap", false}, {"resettimer", false}, {"setcursor", false}, {"spwait", false},
    {"timertrap", false}, {"trap", false}, {"trap2", false}, {"wait", false}, {"waittimer", false},
    // text log
    {"getlog", false}, {"lookbackbutton", true}, {"lookbackcolor", true}, {"lookbackflush", false},
    {"lookbackoff", false}, {"lookbackon", false}, {"lookbacksp", true}, {"lookbackvoice", true},
    {"maxkaisoupage", true}, {"rlookback", true},
    // image loading
    {"jpegmode", true}, {"spi", true}, {"spreload", false}, {"transmode", true},
    // scene
    {"allsphide", false}, {"allspresume", false}, {"amsp", false}, {"bg", false}, {"bgalia", true},
    {"cell", false}, {"cl", false}, {"csp", false}, {"getspsize", false}, {"humanorder", false},
    {"humanpos", true}, {"humanz", true}, {"ld", false}, {"lsp", false}, {"lsph", false}, {"msp", false},
    {"tal", false}, {"vsp", false},
    // compositor
    {"draw", false}, {"repaint", false},
    // drawing
    {"bgcopy", false}, {"bgcpy", false}, {"blt", false}, {"drawbg", false}, {"drawbg2", false},
    {"drawclear", false}, {"drawfill", false}, {"drawsp", false}, {"drawsp2", false}, {"drawsp3", false},
    {"drawtext", false}, {"ofscopy", false}, {"ofscpy", false},
    // effects
    {"effect", true}, {"effectblank", true}, {"effectcut", true}, {"geteffectspeed", false}, {"print", false},
    {"seteffectspeed", false}, {"windoweffect", false},
    // screen effects
    {"bar", false}, {"barclear", false}, {"bmpcut", false}, {"bw2a", false}, {"bw2a2", false},
    {"bw2a3", false}, {"chainbmp", false}, {"convgif", false}, {"createdummy", true},
    {"deletescreenshot", false}, {"flushout", false}, {"font2bmp", false}, {"getscreenshot", false},
    {"grptest", false}, {"monocro", false}, {"nega", false}, {"panoramatest", false}, {"prnum", false},
    {"prnumclear", false}, {"quake", false}, {"quakex", false}, {"quakey", false}, {"savescreenshot", false},
    {"savescreenshot2", false}, {"sp_rgb_gradation", false}, {"yugami", false},
    // string sprites
    {"logsp", false}, {"logsp2", false}, {"logsph", false}, {"logsph2", false}, {"spstr", false},
    // archives
    {"addtvadir", false}, {"arc", true}, {"tv2", true}, {"tv3", true}, {"tva", true}, {"tvadir", true},
    // choices
    {"csel", false}, {"cselbtn", false}, {"cselgoto", false}, {"getcselnum", false}, {"getcselstr", false},
    {"select", false}, {"selectcolor", true}, {"selectvoice", true}, {"selgosub", false}, {"selnum", false},
    // system menu
    {"menuselectcolor", true}, {"menuselectvoice", true}, {"menusetwindow", true}, {"rmenu", true},
    {"rmode", false}, {"roff", true}, {"systemcall", false},
    // buttons
    {"btn", false}, {"btnarea", false}, {"btncancel", false}, {"btndef", false}, {"btndown", false},
    {"btnnowindowerase", true}, {"cellcheckexbtn", false}, {"cellcheckspbtn", false}, {"delbtn", false},
    {"exbtn", false}, {"exbtn_d", false}, {"existspbtn", false}, {"getmouseover", false}, {"maskbtn", false},
    {"spbtn", false}, {"spbtn2", false}, {"transbtn", false},
    // button wait
    {"btntime", false}, {"btntime2", false}, {"btntimer", false}, {"btnwait", false}, {"btnwait2", false},
    {"escoutcursor", false}, {"getbtntimer", false}, {"getcursor", false}, {"getenter", false},
    {"getfunction", false}, {"getinsert", false}, {"getmousepos", false}, {"getpage", false},
    {"getpageup", false}, {"getskipoff", false}, {"gettab", false}, {"getzxc", false}, {"isdown", false},
    {"movemousecursor", false}, {"selectbtnwait", false}, {"spclclk", false}, {"tbtnwait", false},
    {"textbtnwait", false},
    // save and load
    {"getsavestr", false}, {"loadgame", false}, {"savefileexist", false}, {"savegame", false},
    {"savegame2", false}, {"savename", true}, {"savenumber", true}, {"saveoff", false}, {"saveon", false},
    {"savetime", false}, {"savetime2", false},
    // persistent data
    {"filelog", true}, {"globalon", true}, {"labellog", true}, {"savedir", true},
    // plug-ins
    {"exec_dll", false}, {"layermessage", false}, {"setlayer", true},
    // audio
    {"bgm", false}, {"bgmdownmode", false}, {"bgmfadein", false}, {"bgmfadeout", false}, {"bgmonce", false},
    {"bgmsave", false}, {"bgmstop", false}, {"bgmvol", false}, {"chvol", false}, {"defbgmvol", true},
    {"defmp3vol", true}, {"defsevol", true}, {"defvoicevol", true}, {"delbgmvol", true}, {"dsound", true},
    {"dwave", false}, {"dwaveload", false}, {"dwaveloop", false}, {"dwaveplay", false},
    {"dwaveplayloop", false}, {"dwavestop", false}, {"getbgmvol", false}, {"getmp3vol", false},
    {"getsevol", false}, {"getvoicevol", false}, {"loopbgm", false}, {"loopbgmstop", false},
    {"mode_wave_demo", true}, {"mp3", false}, {"mp3fadein", false}, {"mp3fadeout", false}, {"mp3loop", false},
    {"mp3save", false}, {"mp3stop", false}, {"mp3vol", false}, {"nodv", true}, {"play", false},
    {"playonce", false}, {"playstop", false}, {"sevol", false}, {"soundpressplgin", true}, {"stop", false},
    {"voicevol", false}, {"voltest", false}, {"wave", false}, {"waveloop", false}, {"wavestop", false},
    // CD audio
    {"cdfadeout", false}, {"getcdvol", false}, {"resetcdrestorevol", false}, {"restorecdvol", false},
    {"setcdrestorevol", false}, {"setcdvol", false},
    // movies
    {"avi", false}, {"movie", false}, {"mpegplay", false}, {"mpegplay2", false}, {"swf", false},
};

// Gathers the names that the table itself holds, the opposite direction from looking up names out
// of kIndex. The set sorts them and folds repeats, so the result does not depend on the order of
// the rows and tells which names exist, not how many rows carry each.
std::set<std::string> namesOfRows() {
  std::set<std::string> names;
  // The names are string views, and std::string is built from a view only explicitly. emplace does
  // that construction in place, where insert(row.name) would not compile.
  for (const CommandRow& row : builtInCommands()) names.emplace(row.name);
  return names;
}

// Checks both directions: the loop proves that each name in kIndex has a row with the right facts,
// and the set comparison after it proves that the table has no name beyond those. Adding or
// removing a command in only one of the two places fails here.
TEST(CommandIndex, HasOneRowForEveryCommandAndNoOther) {
  std::set<std::string> indexed;
  for (const IndexedName& entry : kIndex) {
    // Collected before the assertions so that the same loop also builds the set for the final
    // comparison; a second list of names would have to be kept in step by hand.
    indexed.emplace(entry.name);
    const CommandRow* row = findBuiltInCommand(entry.name);
    // ASSERT rather than EXPECT, because the lines below dereference the row. It leaves the whole
    // test at the first name without a row, so later names and the set comparison are not reached
    // until that one is present.
    ASSERT_NE(row, nullptr) << entry.name;
    // A lookup that finds something is not enough: landing on a neighbouring row would give a
    // non-null pointer too, and two neighbours often share the same flag.
    EXPECT_EQ(row->name, entry.name);
    // Required of definition commands too, so a row that carries only facts and no handler fails
    // whatever its flag says.
    EXPECT_NE(row->handler, nullptr) << entry.name;
    EXPECT_EQ(row->facts.definitionOnly, entry.definitionOnly) << entry.name;
  }
  // With the loop passed, a difference here can only be a row whose name kIndex lacks, and gtest
  // prints both sets to show which.
  EXPECT_EQ(namesOfRows(), indexed);
}

// A command number is the position of its row in builtInCommands(). If "mov" yields n, then the
// row at index n must be named "mov", so a change to the order of the rows has to carry the
// numbers along with it.
TEST(CommandIndex, NumbersLeadToTheRowOfTheName) {
  for (const IndexedName& entry : kIndex) {
    const std::optional<uint16_t> number = builtInCommandNumber(entry.name);
    // Must stop the test before the next line, since dereferencing an empty optional is undefined
    // behaviour and the garbage could be used as an index.
    ASSERT_TRUE(number.has_value()) << entry.name;
    EXPECT_EQ(builtInCommands()[*number].name, entry.name);
  }
  // None of these is a row name, and each misses in its own way: the empty name, an unlisted word,
  // a listed name behind an underscore, and a listed name in capitals. Lookup is thus exact: it
  // neither folds case nor strips a prefix, so "MOV" and "_mov" do not find "mov".
  for (std::string_view unknown : {"", "frobnicate", "_mov", "MOV", "v123", "dvvoice"}) {
    // Both ways of looking up have to agree that a name is absent, one with an empty optional and
    // the other with a null pointer. EXPECT is enough because nothing is dereferenced, and the
    // remaining names still get checked.
    EXPECT_FALSE(builtInCommandNumber(unknown).has_value()) << unknown;
    EXPECT_EQ(findBuiltInCommand(unknown), nullptr) << unknown;
  }
}

// Compares the complete set of marked rows, so a command marked by mistake fails just as a
// forgotten one does. The marks go by single command, not by family: "gosub" has one while
// "return" does not, and "mov" has one while "getparam" does not.
TEST(CommandIndex, MarksTheCommandsThatLeaveThePageEmpty) {
  const std::set<std::string> expected = {
      "add",  "atoi", "break", "cmp",   "cos",   "date",  "dec",       "div",  "for", "gosub", "goto",
      "if",   "inc",  "itoa",  "itoa2", "jumpb", "jumpf", "len",       "mid",  "mod", "mov",   "mov10",
      "mov3", "mov4", "mov5",  "mov6",  "mov7",  "mov8",  "mov9",      "movl", "mul", "next",  "notif",
      "rnd",  "rnd2", "sin",   "skip",  "split", "sub",   "tablegoto", "tan",  "time"};
  std::set<std::string> marked;
  // Reads the fact from the rows themselves instead of looking up the expected names; otherwise a
  // mark on a command outside the list would go unnoticed.
  for (const CommandRow& row : builtInCommands())
    if (row.facts.leavesPageEmpty) marked.emplace(row.name);
  EXPECT_EQ(marked, expected);
}

// Positions count from 0, as in lsp 1,"Pic.bmp",0,0, where the file is argument 1. Similar
// commands can differ, so each has its own entry: "wave" has its file at 0 but "dwave" at 1, and
// "mpegplay" at 0 but "mpegplay2" at 1.
TEST(CommandIndex, MarksTheArgumentThatNamesAFile) {
  // Position and kind are compared together as a pair: "setlayer" must give both 2, its third
  // argument, and Library. The right position with the wrong kind still fails.
  const std::map<std::string, std::pair<int, FileKind>> expected = {
      {"bg", {0, FileKind::ImageTag}},      {"ld", {1, FileKind::ImageTag}},  {"lsp", {1, FileKind::ImageTag}},
      {"lsph", {1, FileKind::ImageTag}},    {"wave", {0, FileKind::File}},    {"waveloop", {0, FileKind::File}},
      {"mp3", {0, FileKind::File}},         {"mp3loop", {0, FileKind::File}}, {"bgm", {0, FileKind::File}},
      {"bgmonce", {0, FileKind::File}},     {"dwave", {1, FileKind::File}},   {"dwaveloop", {1, FileKind::File}},
      {"readfile", {1, FileKind::File}},    {"avi", {0, FileKind::File}},     {"mpegplay", {0, FileKind::File}},
      {"mpegplay2", {1, FileKind::File}},   {"movie", {0, FileKind::File}},   {"exec_dll", {0, FileKind::Library}},
      {"setlayer", {2, FileKind::Library}},
  };
  std::map<std::string, std::pair<int, FileKind>> marked;
  // A negative index means that the command names no file, so 0 has to pass the test as a real
  // position, the one "bg" uses. Each row holds a single index, hence one file argument per
  // command at most.
  for (const CommandRow& row : builtInCommands())
    if (row.facts.file.index >= 0) marked[std::string(row.name)] = {row.facts.file.index, row.facts.file.kind};
  // Equality of the maps works both ways: a listed command whose row has a negative index is
  // missing from marked, and an unlisted one with an index of 0 or more is surplus.
  EXPECT_EQ(marked, expected);
}

}  // namespace
}  // namespace torvane::script
