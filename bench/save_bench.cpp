// The save-point snapshot of a full state (1000 named sprites, 200 locals, a long text log, a
// few arrays) next to a memcpy of the bytes it writes, what keeping it among the pages played
// costs, and a save (write, fsync, rename) and a
// load of that state (the 1000 sprites each decode their 32 × 32 image again).

#include "base/exit_status.h"
#include "engine/engine.h"
#include "graphics/bmp_writer.h"
#include "host/startup.h"
#include "platform/headless/headless_platform.h"
#include "save/rollback.h"
#include "save/save_game.h"
#include "save/save_state.h"
#include "save/save_record.h"
#include "script/error.h"
#include "script/executor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace torvane;

// The engine is built over platform and folder, so it is declared last and destroyed first. The
// destructor body runs before that, while the engine still exists.
struct FullState {
  fs::path folder;
  platform::HeadlessPlatform platform{{}, platform::TimeLimit()};
  std::unique_ptr<Engine> engine;

  FullState() {
    // mkdtemp writes the final name over the XXXXXX, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/torvane-bench-save-XXXXXX";
    folder = fs::path(mkdtemp(pattern));
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the engine starts.
    std::ofstream(folder / "0.txt") << "*define\ndim ?1[999]\ndim ?2[99][9]\ndim ?3[4999]\ngame\n*start\npage\nend\n";
    graphics::write_bmp(graphics::Surface::create24(32, 32), folder / "sprite.bmp");
    engine = std::make_unique<Engine>(platform, folder);
    host::initialiseEngine(*engine);
    script::resetGame(*engine);
    fill();
    save::takeSnapshot(*engine);
  }
  // The error_code overload reports a failed removal instead of throwing, since an exception
  // leaving a destructor would end the program.
  ~FullState() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Writes the state straight into the engine instead of running script commands. Sprites get a
  // name but no image here.
  void fill() {
    Engine& e = *engine;
    for (int n = 0; n < graphics::kSpriteCount; ++n) {
      graphics::SpriteSlot& sprite = e.graphics.sprites[static_cast<size_t>(n)];
      sprite.name = ":c;sprite.bmp";
      sprite.x = n;
      sprite.y = n * 2;
      sprite.visible = 1;
    }
    for (int n = 0; n < e.script.globalBorder; ++n) {
      e.variables.setNum(n, n * 37);
      // The fixed text is 36 bytes and the number adds one to three digits, so the 200 locals hold
      // 37 to 39 bytes each.
      e.variables.setStr(n, "a local string of some thirty bytes " + std::to_string(n));
    }
    const std::string line(400, 'x');
    // Each page is 4 × 400 = 1600 bytes.
    for (int page = 0; page < e.log.maxPages; ++page) e.log.pages.push_back(line + line + line + line);
    for (script::ArrayRecord& array : e.variables.arrays())
      for (size_t i = 0; i < array.elements.size(); ++i) array.elements[i] = static_cast<int32_t>(i);
  }
};

// Built on the first call, which each benchmark makes before its timed loop, then shared by them
// all until exit. What one benchmark leaves in the engine is what the next one starts from.
FullState& state() {
  static FullState full;
  return full;
}

void BM_TakeSnapshot(benchmark::State& run) {
  Engine& engine = *state().engine;
  for (auto _ : run) {
    save::takeSnapshot(engine);
    benchmark::DoNotOptimize(engine.saves.buffer.storage.data());
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * engine.saves.buffer.writePosition));
  run.counters["bytes"] = static_cast<double>(engine.saves.buffer.writePosition);
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMicrosecond);

// The floor: copying the bytes the snapshot writes.
void BM_MemcpySnapshotBytes(benchmark::State& run) {
  Engine& engine = *state().engine;
  save::takeSnapshot(engine);
  const std::span<const uint8_t> record = engine.saves.buffer.record();
  // Both buffers are allocated and written before the loop, so the timing has no allocation or
  // first-touch page faults in it.
  const std::vector<uint8_t> source(record.begin(), record.end());
  std::vector<uint8_t> target(source.size());
  for (auto _ : run) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * source.size()));
}
BENCHMARK(BM_MemcpySnapshotBytes)->Unit(benchmark::kMicrosecond);

// What a page costs the pages played on top of its snapshot, page after page: each page changes
// a few variables and a sprite and adds a page to the log, as reading does.
void BM_KeepPagePlayed(benchmark::State& run) {
  Engine& engine = *state().engine;
  save::forgetPagesPlayed(engine);
  int page = 0;
  for (auto _ : run) {
    run.PauseTiming();
    ++page;
    engine.variables.setNum(page % 50, page);
    engine.variables.setStr(7, "page " + std::to_string(page));
    engine.graphics.sprites[static_cast<size_t>(page % 1000)].x = page;
    engine.log.pages.pop_front();
    engine.log.pages.push_back(std::string(400, 'y') + std::to_string(page));
    save::takeSnapshot(engine);
    run.ResumeTiming();
    save::notePageSeen(engine);
  }
  const save::PagesPlayed& played = engine.saves.pagesPlayed;
  run.counters["kept bytes a page"] = static_cast<double>(played.bytes) / static_cast<double>(played.pages.size());
  run.counters["snapshot bytes"] = static_cast<double>(engine.saves.buffer.writePosition);
  save::forgetPagesPlayed(engine);
}
BENCHMARK(BM_KeepPagePlayed)->Unit(benchmark::kMicrosecond);

void BM_SaveGame(benchmark::State& run) {
  Engine& engine = *state().engine;
  save::takeSnapshot(engine);
  for (auto _ : run) benchmark::DoNotOptimize(save::saveGame(engine, 1));
  run.counters["file bytes"] = static_cast<double>(engine.saves.buffer.writePosition);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& run) {
  Engine& engine = *state().engine;
  save::takeSnapshot(engine);
  if (!save::saveGame(engine, 1)) run.SkipWithError("the slot could not be saved");
  for (auto _ : run) {
    // Every image is decoded again, as when a game is loaded from the title screen.
    run.PauseTiming();
    for (graphics::SpriteSlot& sprite : engine.graphics.sprites) graphics::release(sprite.surface), sprite.surface.spec.clear();
    run.ResumeTiming();
    try {
      save::loadGame(engine, 1);
    } catch (const script::ScriptError&) {
      run.SkipWithError("the saved game did not load");
      break;
    }
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
