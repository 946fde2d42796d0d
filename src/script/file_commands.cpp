// fileexist, readfile, filecreate, fileremove, winexec, shell.

#include "base/command_line.h"
#include "base/cp932.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "platform/child_process.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"
#include "script/variables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace torvane::script {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChildWaitSlice = 10;

std::optional<fs::path> findRegularFile(Engine& engine, const std::string& name) {
  std::optional<fs::path> path = engine.files.find(name);
  std::error_code error;
  if (!path || !fs::is_regular_file(*path, error)) return std::nullopt;
  return path;
}

void fileexistCommand(Engine& engine) {
  int variable = readNumericVariable(engine, "fileexistの第一引数は数字変数です。", "エラー");
  expectComma(engine);
  std::string name = readStrTerm(engine);
  bool found = findRegularFile(engine, name) ||
               (engine.archive.archiveMode && engine.hooks.script.inArchives(engine, name));
  engine.variables.setNum(variable, found ? 1 : 0);
}

// The file's bytes up to its first NUL; empty when it cannot be read (it vanished). Reading
// stops one byte past what a string variable holds, which the store then refuses.
std::string readUpToNul(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char chunk[64 * 1024];
  while (in && text.size() <= kMaxStringBytes) {
    in.read(chunk, sizeof chunk);
    std::string_view got(chunk, static_cast<size_t>(in.gcount()));
    size_t nul = got.find('\0');
    text.append(got.substr(0, nul));
    if (nul != std::string_view::npos) break;
  }
  return text;
}

void readfileCommand(Engine& engine) {
  int variable = readStringVariable(engine, "readfileの第一引数は文字変数です。");
  expectComma(engine);
  std::string name = readStrTerm(engine);
  // A file only in the archives is extracted to the temporary folder and left there.
  std::optional<fs::path> path = findRegularFile(engine, name);
  if (!path) path = engine.hooks.script.extractFromArchives(engine, name);
  if (!path) return;
  engine.variables.setStr(variable, readUpToNul(*path));
}

// A file that cannot be made leaves the script going as before, with one line on standard error.
void filecreateCommand(Engine& engine) {
  fs::path path = engine.files.pathForWriting(readStrTerm(engine));
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    base::warn("cannot create " + path.string() + ": " + std::strerror(errno));
    return;
  }
  ::close(descriptor);
}

void fileremoveCommand(Engine& engine) {
  if (std::optional<fs::path> path = findRegularFile(engine, readStrTerm(engine))) {
    std::error_code error;
    fs::remove(*path, error);
  }
}

// A program the game ships is started from the game folder; other names are searched in PATH.
std::vector<std::string> programArguments(Engine& engine, const std::string& commandLine) {
  std::vector<std::string> arguments = base::splitCommandLine(commandLine);
  if (arguments.empty()) return arguments;
  std::optional<fs::path> shipped = findRegularFile(engine, arguments[0]);
  for (std::string& argument : arguments) argument = base::scriptToUtf8(argument);
  if (shipped) arguments[0] = fs::absolute(*shipped).string();
  return arguments;
}

void winexecCommand(Engine& engine) {
  std::string commandLine = readStrTerm(engine);
  expectComma(engine);
  int32_t wait = readNumExpr(engine);
  engine.hooks.script.stopSoundForProgram(engine);
  std::optional<platform::ChildProcess> child = platform::ChildProcess::start(programArguments(engine, commandLine));
  if (!child || wait == 0) return;
  // The wait ends when the program ends; the window keeps answering meanwhile.
  while (!child->waitForExit(0)) {
    if (!loop::pumpOne(engine, loop::PumpSleep::No)) child->waitForExit(kChildWaitSlice);
  }
}

void shellCommand(Engine& engine) {
  std::string target = readStrTerm(engine);
  std::optional<fs::path> file = engine.files.find(target);
  std::string opened = file ? fs::absolute(*file).string() : base::scriptToUtf8(target);
  // xdg-open reads a leading '-' as an option; nothing of that kind is a document or an address.
  if (opened.empty() || opened[0] == '-') return;
  platform::ChildProcess::start({"xdg-open", opened});
}

constexpr CommandRow kRows[] = {
    {"filecreate", filecreateCommand},            // create a file, or empty it
    {"fileexist", fileexistCommand},              // %var = 1 when the file exists
    {"fileremove", fileremoveCommand},            // delete a file
    {"readfile", readfileCommand, namesFile(1)},  // $var = the text of a file
    {"shell", shellCommand},                      // open a document, folder or address with its usual program
    {"winexec", winexecCommand},                  // start a program; with a wait, continue when it ends
};

}  // namespace

std::span<const CommandRow> fileCommands() { return kRows; }

}  // namespace torvane::script
