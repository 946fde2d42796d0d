// Loading and label-scanning a large script, checking it, and the executor's statement rate, each next to its
// floor.

#include "base/exit_status.h"
#include "check/script_check.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/labels.h"
#include "script/loader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <time.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace torvane;

// Makes a new, uniquely named folder; the caller removes it.
fs::path makeFolder() {
  char pattern[] = "/tmp/torvane-bench-XXXXXX";
  return fs::path(mkdtemp(pattern));
}

// A typical mix (within the 10000-label table): a label every hundred lines, commands, and Japanese narrative in Shift-JIS.
std::string generatedScript(size_t bytes) {
  const char* narrative =
      "\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xbe\x82\xc1\x82\xbd\x81\x42@\n";  // 今日はいい天気だった。@
  // A title screen's saveoff makes the checker follow where save points are off.
  std::string script = "*define\ngame\n*start\nsaveoff\n";
  std::mt19937 random(1);
  int label = 0;
  while (script.size() < bytes) {
    script += "*scene" + std::to_string(label++) + "\n";
    for (int line = 0; line < 100; ++line) {
      switch (random() % 4) {
        case 0: script += "mov %" + std::to_string(random() % 200) + "," + std::to_string(random() % 1000) + "\n"; break;
        case 1: script += "; comment line for the author\n"; break;
        default: script += narrative; break;
      }
    }
  }
  return script + "end\n";
}

// Binary mode keeps the Shift-JIS bytes and line ends as they are. The temporary stream closes
// before the function returns, so the file can be read at once.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void BM_LoadAndScanLabels(benchmark::State& state) {
  fs::path folder = makeFolder();
  std::string script = generatedScript(20u << 20);
  writeFile(folder / "0.txt", script);
  platform::HeadlessPlatform platform({}, platform::TimeLimit());
  Engine engine(platform, folder);
  for (auto _ : state) {
    // Reads the file again each round; the scan then works on the text this call put into
    // engine.script.
    script::loadScriptText(engine.files, engine.script);
    script::scanLabels(engine);
    benchmark::DoNotOptimize(engine.script.labels.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadAndScanLabels)->Unit(benchmark::kMillisecond);

// The author's check of the same script, from the files to the report.
void BM_CheckGame(benchmark::State& state) {
  fs::path folder = makeFolder();
  std::string script = generatedScript(20u << 20);
  writeFile(folder / "0.txt", script);
  for (auto _ : state) {
    // A new report each round, so the output of earlier rounds does not pile up.
    std::ostringstream report;
    benchmark::DoNotOptimize(check::checkGame(folder, report));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
  fs::remove_all(folder);
}
BENCHMARK(BM_CheckGame)->Unit(benchmark::kMillisecond);

// The floor for the scan: one memchr pass over the same bytes, line by line.
void BM_MemchrLines(benchmark::State& state) {
  std::string script = generatedScript(20u << 20);
  for (auto _ : state) {
    size_t lines = 0;
    // Each search starts just past the last line break. The script ends with one, so the final
    // search has length 0 and returns null, which ends the loop.
    for (const char* at = script.data(); (at = static_cast<const char*>(
                                               std::memchr(at, '\n', script.data() + script.size() - at)));
         ++at)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}
BENCHMARK(BM_MemchrLines)->Unit(benchmark::kMillisecond);

// Statements per second on a run of assignments and arithmetic.
void BM_ExecutorStatements(benchmark::State& state) {
  const int statements = 200000;
  std::string body;
  // Two statements on each line, joined by a colon, so half as many lines are needed: 100,000.
  for (int i = 0; i < statements / 2; ++i) body += "mov %0,%0+1:mov %1,%0*3 mod 7\n";
  fs::path folder = makeFolder();
  platform::HeadlessPlatform platform({}, platform::TimeLimit());
  Engine engine(platform, folder);
  // Sets the text directly and bypasses the loader, so no file is written to the folder and the
  // labels must be scanned by hand.
  engine.script.buffer = "*define\ngame\n*start\n" + body + "end\n";
  script::scanLabels(engine);
  for (auto _ : state) {
    // The run before went through to the end of the script, so each round resets the game first.
    script::resetGame(engine);
    try {
      script::runExecutor(engine, script::Phase::Game);
    } catch (const base::ProgramExit&) {
    }
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(statements) * state.iterations(), benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}
BENCHMARK(BM_ExecutorStatements)->Unit(benchmark::kMillisecond);

// The tight loop: two statements a round, an add and an if that jumps back.
constexpr int kLoopRounds = 2000000;
// 4,000,000 for a run. The goto belongs to the if and is not counted as a third statement.
constexpr int kLoopStatements = 2 * kLoopRounds;

void runTightLoop(benchmark::State& state, bool withReadFlags) {
  fs::path folder = makeFolder();
  platform::HeadlessPlatform platform({}, platform::TimeLimit());
  Engine engine(platform, folder);
  engine.script.buffer = "*define\ngame\n*start\n*loop\nadd %0,1\nif %0<" + std::to_string(kLoopRounds) +
                         " goto *loop\nend\n";
  script::scanLabels(engine);
  // kidokuskip: every statement start and separator passed sets its read flag.
  engine.text.readFlagsOn = withReadFlags;
  engine.text.readFlags.assign(engine.script.buffer.size() / 8 + 1, 0);
  for (auto _ : state) {
    script::resetGame(engine);
    try {
      script::runExecutor(engine, script::Phase::Game);
    } catch (const base::ProgramExit&) {
    }
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kLoopStatements) * state.iterations(), benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}

void BM_ExecutorTightLoop(benchmark::State& state) { runTightLoop(state, false); }
BENCHMARK(BM_ExecutorTightLoop)->Unit(benchmark::kMillisecond);
void BM_ExecutorTightLoopWithReadFlags(benchmark::State& state) { runTightLoop(state, true); }
BENCHMARK(BM_ExecutorTightLoopWithReadFlags)->Unit(benchmark::kMillisecond);

// The same loop in another interpreter, which times itself and prints the seconds its loop took
// (so start-up is not counted). Skipped when the interpreter is not installed.
void runInterpreterLoop(benchmark::State& state, const std::string& command) {
  // The command's first word is the program name. The shell's command -v exits with a non-zero
  // status when it cannot find it.
  if (std::system(("command -v " + command.substr(0, command.find(' ')) + " >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError((command.substr(0, command.find(' ')) + " is not installed").c_str());
    return;
  }
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    double seconds = 0;
    // The tests run left to right: the pipe opened, one number was read, the process ended with
    // status 0, and the time is positive.
    if (!output || std::fscanf(output, "%lf", &seconds) != 1 || pclose(output) != 0 || seconds <= 0) {
      state.SkipWithError("the interpreter did not report its time");
      return;
    }
    // Takes effect through UseManualTime in the registrations below; without that, the measured
    // time would include starting the process. The statement rate is divided by this time too.
    state.SetIterationTime(seconds);
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kLoopStatements) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LuaTightLoop(benchmark::State& state) {
  const std::string rounds = std::to_string(kLoopRounds);
  // The shell gets the program in single quotes, so the Lua text must not contain any. A round is
  // one add and one test, as in the script loop. os.clock counts processor time, while the Python
  // version reads a wall clock.
  runInterpreterLoop(state, "lua5.4 -e 'local t = os.clock() local i = 0 ::loop:: i = i + 1 if i < " + rounds +
                                " then goto loop end print(os.clock() - t)'");
}
BENCHMARK(BM_LuaTightLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PythonTightLoop(benchmark::State& state) {
  const std::string rounds = std::to_string(kLoopRounds);
  // The \n escapes put real line breaks inside the quotes, which the Python blocks need. The loop
  // sits in a function so that i is a fast local instead of a global.
  runInterpreterLoop(state, "python3 -c 'import time\ndef run():\n  i = 0\n  while True:\n    i += 1\n    if not i < " +
                                rounds + ": break\nt = time.perf_counter()\nrun()\nprint(time.perf_counter() - t)'");
}
BENCHMARK(BM_PythonTightLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The six loop kinds of a game's script, each next to the same loop in Lua (local variables) and
// in Python, run in this same run; the counters give the ratios. save_share is the part of the
// loop's time that save points cost: the loop is run a second time after `saveoff`.
constexpr int kKindRounds = 1000000;

struct LoopKind {
  const char* define;  // *define lines before `game`
  const char* body;    // from *start; %0 counts the rounds, ROUNDS is their number
  const char* lua;     // prints its own seconds
  const char* python;
};

const LoopKind kAddIfGoto = {
    "", "*loop\nadd %0,1\nif %0<ROUNDS goto *loop\n",
    "local i = 0 ::loop:: i = i + 1 if i < ROUNDS then goto loop end",
    "  i = 0\n  while True:\n    i += 1\n    if not i < ROUNDS: break\n"};
const LoopKind kForNext = {
    "", "for %1=1 to ROUNDS\nadd %0,1\nnext\n",
    "local s = 0 for i = 1, ROUNDS do s = s + 1 end",
    "  s = 0\n  for i in range(1, ROUNDS + 1):\n    s += 1\n"};
const LoopKind kStringLength = {
    "", "*loop\nadd $0,\"ab\"\nlen %1,$0\nif %1>=64 mov $0,\"\"\nadd %0,1\nif %0<ROUNDS goto *loop\n",
    "local s = '' local i = 0 ::loop:: s = s .. 'ab' local n = #s if n >= 64 then s = '' end i = i + 1 "
    "if i < ROUNDS then goto loop end",
    "  s = ''\n  i = 0\n  while True:\n    s += 'ab'\n    n = len(s)\n    if n >= 64: s = ''\n    i += 1\n"
    "    if not i < ROUNDS: break\n"};
const LoopKind kArrayElement = {
    "dim ?0[10]\n", "mov %3,4\n*loop\nmov ?0[%3],?0[%3]+1\nadd %0,1\nif %0<ROUNDS goto *loop\n",
    "local a = {0,0,0,0,0,0,0,0,0,0,0} local k = 5 local i = 0 ::loop:: a[k] = a[k] + 1 i = i + 1 "
    "if i < ROUNDS then goto loop end",
    "  a = [0] * 11\n  k = 4\n  i = 0\n  while True:\n    a[k] = a[k] + 1\n    i += 1\n    if not i < ROUNDS: break\n"};
const LoopKind kModTwoConditions = {
    "", "*loop\nadd %0,1\nmov %1,%0\nmod %1,7\nif %1==3 && %0>5 add %2,1\nif %0<ROUNDS goto *loop\n",
    "local c = 0 local i = 0 ::loop:: i = i + 1 local m = i % 7 if m == 3 and i > 5 then c = c + 1 end "
    "if i < ROUNDS then goto loop end",
    "  c = 0\n  i = 0\n  while True:\n    i += 1\n    m = i % 7\n    if m == 3 and i > 5: c += 1\n"
    "    if not i < ROUNDS: break\n"};
const LoopKind kGosubReturn = {
    "", "*loop\ngosub *sub\nadd %0,1\nif %0<ROUNDS goto *loop\nend\n*sub\nreturn\n",
    "local function sub() return end local i = 0 ::loop:: sub() i = i + 1 if i < ROUNDS then goto loop end",
    "  def sub():\n    return\n  i = 0\n  while True:\n    sub()\n    i += 1\n    if not i < ROUNDS: break\n"};

std::string withRounds(std::string text) {
  const std::string rounds = std::to_string(kKindRounds);
  for (size_t at; (at = text.find("ROUNDS")) != std::string::npos;) text.replace(at, 6, rounds);
  return text;
}

// Processor time of this thread: the machine's other work moves it less than the wall clock, and
// the other interpreters report theirs.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds the engine takes for the loop, best of a few runs.
double engineLoopSeconds(const LoopKind& kind, bool saveOff) {
  fs::path folder = makeFolder();
  platform::HeadlessPlatform platform({}, platform::TimeLimit());
  Engine engine(platform, folder);
  engine.script.buffer = std::string("*define\n") + kind.define + "game\n*start\n" + (saveOff ? "saveoff\n" : "") +
                         withRounds(kind.body) + "end\n";
  script::scanLabels(engine);
  script::runExecutor(engine, script::Phase::Define);
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    script::resetGame(engine);
    const double start = threadSeconds();
    try {
      script::runExecutor(engine, script::Phase::Game);
    } catch (const base::ProgramExit&) {
    }
    const double seconds = threadSeconds() - start;
    if (run == 0 || seconds < best) best = seconds;
  }
  fs::remove_all(folder);
  return best;
}

// Best of three runs of the interpreter's own timing; 0 when it is not installed or failed.
double interpreterSeconds(const std::string& command) {
  if (std::system(("command -v " + command.substr(0, command.find(' ')) + " >/dev/null 2>&1").c_str()) != 0)
    return 0;
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    FILE* output = popen(command.c_str(), "r");
    double seconds = 0;
    if (!output) return 0;
    const bool read = std::fscanf(output, "%lf", &seconds) == 1;
    if (pclose(output) != 0 || !read || seconds <= 0) return 0;
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

double luaSeconds(const LoopKind& kind) {
  return interpreterSeconds("lua5.4 -e \"local t = os.clock() " + withRounds(kind.lua) + " print(os.clock() - t)\"");
}

double pythonSeconds(const LoopKind& kind) {
  std::string program = "import time\ndef run():\n" + withRounds(kind.python) +
                        "t = time.process_time()\nrun()\nprint(time.process_time() - t)\n";
  fs::path folder = makeFolder();
  writeFile(folder / "loop.py", program);
  const double seconds = interpreterSeconds("python3 " + (folder / "loop.py").string());
  fs::remove_all(folder);
  return seconds;
}

void BM_LoopKind(benchmark::State& state, const LoopKind& kind) {
  double engineSeconds = 0;
  for (auto _ : state) {
    engineSeconds = engineLoopSeconds(kind, false);
    state.SetIterationTime(engineSeconds);
  }
  const double withoutSavePoints = engineLoopSeconds(kind, true);
  const double lua = luaSeconds(kind);
  const double python = pythonSeconds(kind);
  state.counters["ns/round"] = engineSeconds * 1e9 / kKindRounds;
  if (lua > 0) state.counters["x_lua"] = engineSeconds / lua;
  if (python > 0) state.counters["x_python"] = engineSeconds / python;
  state.counters["save_share"] = std::max(0.0, 1 - withoutSavePoints / engineSeconds);
}
BENCHMARK_CAPTURE(BM_LoopKind, add_if_goto, kAddIfGoto)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKind, for_next, kForNext)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKind, string_len, kStringLength)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKind, array_element, kArrayElement)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKind, mod_two_conditions, kModTwoConditions)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKind, gosub_return, kGosubReturn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
