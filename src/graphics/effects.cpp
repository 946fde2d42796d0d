/*
 * Brings the composed scene onto the screen through timed transitions. run_effect settles speed,
 * skipping and the clipped rectangle, then animate picks a built-in transition by number; plug-ins
 * take their own path through runPluginEffect. The built-in transitions share an EffectRun: they
 * write the screen, and several use the EffectSurface as scratch space for the old picture or a
 * mask, so its earlier content is lost. A typical pass draws, paints the window, pumps one message
 * and waits out its time. A transition need not complete the picture, because run_effect copies
 * the scene's rectangle at the end unless the kind keeps its own picture.
 */
#include "graphics/effects.h"

#include "base/cp932.h"
#include "graphics/compose.h"
#include "graphics/fade_kernels.h"
#include "graphics/image_loader.h"
#include "graphics/mul_table.h"
#include "graphics/screen.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "graphics/effect_plugin.h"
#include "script/error.h"
#include "script/lexer.h"

#include <algorithm>
#include <cstring>

namespace torvane::graphics {

using base::sjis;
using script::scriptError;

namespace {

// One run of an effect: the surfaces it works on and its rectangle, clipped to the screen.
struct EffectRun {
  Engine& engine;
  Surface& screen;
  Surface& scene;
  Surface& work;  // the EffectSurface
  int width;      // of the screen
  int height;
  ClipRect rect;
  int duration;

  // Both edges are included, hence the + 1: a rectangle from 10 to 19 is 10 pixels, or 30 bytes,
  // wide.
  int rectBytes() const { return (rect.right - rect.left + 1) * 3; }
  // y counts from the top whatever the storage order of the rows. The fixed 3 bytes a pixel hold
  // only for surfaces that passed usableScreenSurfaces.
  uint8_t* at(Surface& surface, int x, int y) const { return surface.rowFromTop(y) + x * 3; }
};

// The transitions address all three surfaces with the same coordinates and no bounds checks, so
// each must be 24-bit and exactly the size of the screen before an EffectRun may be used.
bool usableScreenSurfaces(const Engine& engine) {
  const GraphicsState& graphics = engine.graphics;
  for (const Surface* surface : {&engine.screenSurface, &graphics.scene, &graphics.effect})
    if (!surface->hasImage() || surface->bitsPerPixel != 24 || surface->width != engine.script.screenWidth ||
        surface->height != engine.script.screenHeight)
      return false;
  return true;
}

void copyRect(const EffectRun& run, Surface& from, Surface& to, const ClipRect& rect) {
  for (int y = rect.top; y <= rect.bottom; ++y)
    std::memcpy(run.at(to, rect.left, y), run.at(from, rect.left, y), static_cast<size_t>(rect.right - rect.left + 1) * 3);
}

ClipRect wholeScreen(const EffectRun& run) { return {0, 0, run.width - 1, run.height - 1}; }

uint32_t now(Engine& engine) { return engine.platform.milliseconds(); }

void sleepRest(Engine& engine, uint32_t start, int stepTime) {
  // Unsigned subtraction gives the right elapsed time even when the millisecond counter wraps
  // between the two readings.
  uint32_t elapsed = now(engine) - start;
  // The sign is tested first, since a negative step time would turn into a huge unsigned one and
  // cause a very long sleep.
  if (stepTime > 0 && elapsed < static_cast<uint32_t>(stepTime)) engine.platform.sleep(stepTime - elapsed);
}

// Shows the step, handles a waiting message and sleeps the rest of the step time.
void endStep(Engine& engine, uint32_t start, int stepTime) {
  paintWindow(engine);
  loop::pumpOne(engine, loop::PumpSleep::No);
  sleepRest(engine, start, stepTime);
}

// The level-driven effects raise their level by how long a step took; a step too short to
// raise it is stretched to duration / levels milliseconds and raises it by one. The fraction
// of a millisecond is carried from step to step, so such an effect lasts its duration even
// below a millisecond a step, and headless spends the virtual time the window would.
class LevelSteps {
 public:
  LevelSteps(Engine& engine, int duration, int levels) : engine_(engine), duration_(duration), levels_(levels) {}

  // `increase` turns the elapsed milliseconds into levels. The caller passes the start of its own
  // pass, so drawing, painting and message handling all count towards the level.
  template <typename Increase>
  int next(uint32_t start, Increase increase) {
    int64_t amount = increase(static_cast<int64_t>(now(engine_) - start));
    // The cap keeps the value within int and still exceeds the whole level range of each caller,
    // so a very slow step simply ends the effect.
    if (amount > 0) return static_cast<int>(std::min<int64_t>(amount, 1024));
    // With 1000 ms over 256 levels the first short step owes 1000, giving 3 ms and a remainder of
    // 232; the next owes 1232, giving 4 ms and a remainder of 208. Dropping the remainders would
    // make the effect finish early.
    owed_ += duration_;
    const int64_t stretch = owed_ / levels_;
    owed_ %= levels_;
    sleepRest(engine_, start, static_cast<int>(stretch));
    return 1;
  }

 private:
  Engine& engine_;
  int64_t duration_;
  int64_t levels_;
  int64_t owed_ = 0;  // in 1/levels of a millisecond
};

// ---- lines and diagonal dissolves: strips copied from the scene ----

void copyColumn(const EffectRun& run, int x) {
  for (int y = run.rect.top; y <= run.rect.bottom; ++y) std::memcpy(run.at(run.screen, x, y), run.at(run.scene, x, y), 3);
}

void copyRow(const EffectRun& run, int y) {
  std::memcpy(run.at(run.screen, run.rect.left, y), run.at(run.scene, run.rect.left, y),
              static_cast<size_t>(run.rectBytes()));
}

enum class Direction { Forward, Backward };
enum class Strips { Columns, Rows };

void copyStrip(const EffectRun& run, Strips strips, int position) {
  if (strips == Strips::Columns) copyColumn(run, position);
  else copyRow(run, position);
}

// Kinds 2 to 5: every 16th column (or row) per step.
void interlace(EffectRun& run, Strips strips, Direction direction) {
  const int first = strips == Strips::Columns ? run.rect.left : run.rect.top;
  const int last = strips == Strips::Columns ? run.rect.right : run.rect.bottom;
  for (int step = 0; step < 16; ++step) {
    uint32_t start = now(run.engine);
    int k = direction == Direction::Forward ? step : 15 - step;
    // Step 3 forward copies columns 3, 19, 35 and so on from the left edge. The sixteen offsets
    // together reach every position once, so the order of the steps changes only the look.
    for (int position = first + k; position <= last; position += 16) copyStrip(run, strips, position);
    endStep(run.engine, start, run.duration / 16);
  }
}

// Kinds 6 to 9: 24 strips a step, 23 apart, sweeping across with a slanted edge.
void diagonal(EffectRun& run, Strips strips, Direction direction) {
  const bool columns = strips == Strips::Columns;
  const int first = columns ? run.rect.left : run.rect.top;
  const int last = columns ? run.rect.right : run.rect.bottom;
  // The sweep has to run past the far edge, because the last of the 24 strips trails the first by
  // 529. At a width of 640 the end is 1170, which gives 49 steps, the last at 1152.
  const int end = columns ? run.width * 1170 / 640 : run.height * 1010 / 480;
  // The divisors scale the step time to the sweep: at 640 columns a step lasts duration / 48, at
  // 480 rows duration / 42.
  const int stepTime = columns ? run.width * run.duration / 30720 : (run.height * run.duration / 480) / 42;
  std::vector<int> sweeps;
  for (int g = 0; g <= end - 1; g += 24) sweeps.push_back(g);
  if (direction == Direction::Backward) std::reverse(sweeps.begin(), sweeps.end());
  for (int g : sweeps) {
    uint32_t start = now(run.engine);
    for (int i = 0; i < 24; ++i) {
      // A position 24q + r is reached only at g = 24(q + r) with i = r, so no strip is copied
      // twice. Position 50, for instance, is 2 * 24 + 2 and comes up at g = 96 with i = 2.
      int position = g - 23 * i;
      // Near both ends of the sweep part of the group lies outside the rectangle; those strips
      // must be dropped, as copyStrip does not check.
      if (position >= first && position <= last) copyStrip(run, strips, position);
    }
    endStep(run.engine, start, stepTime);
  }
}

// ---- the cross-fade ----

void crossFade(EffectRun& run) {
  // Each pass blends from this untouched copy rather than from the half-faded screen, so rounding
  // errors do not build up.
  copyRect(run, run.screen, run.work, run.rect);  // the old picture
  const FadeKernel& kernel = activeFadeKernel();
  int level = 1, parity = 0;
  LevelSteps steps(run.engine, run.duration, 256);
  for (;;) {
    uint32_t start = now(run.engine);
    for (int y = run.rect.top; y <= run.rect.bottom; ++y)
      kernel.alternateRow(run.at(run.screen, run.rect.left, y), run.at(run.scene, run.rect.left, y),
                          run.at(run.work, run.rect.left, y), run.rectBytes(), level, parity);
    paintWindow(run.engine);
    loop::pumpOne(run.engine, loop::PumpSleep::No);
    // Leaving before the next wait avoids a pointless delay. The last pass has written only one
    // parity of bytes at level 255; the closing copy in run_effect completes the others.
    if (level == 255) break;
    parity ^= 1;
    const int duration = run.duration;
    level += steps.next(start, [duration](int64_t elapsed) {
      // At a duration of 1000 ms, a pass of 16 ms adds 16 * 256 / 1000 = 4 levels. A zero duration
      // must not be divided by; it jumps straight to the final pass.
      return duration > 0 ? elapsed * 256 / duration : int64_t{255};
    });
    // Clamping guarantees a pass at exactly 255, the only exit from the loop, and keeps 255 -
    // level from going negative in the kernel.
    if (level > 254) level = 255;
  }
}

// ---- scrolls, whole screen ----

void scrollColumns(EffectRun& run, Direction fromLeft) {
  const int rowBytes = run.width * 3;
  auto step = [&](int s) {
    uint32_t start = now(run.engine);
    for (int y = 0; y < run.height; ++y) {
      uint8_t* row = run.at(run.screen, 0, y);
      if (fromLeft == Direction::Forward) {
        // Source and target overlap within the row, so this needs memmove. The picture moves 8
        // pixels (24 bytes) to the right and frees the left edge for the next scene strip.
        std::memmove(row + 24, row, static_cast<size_t>(rowBytes - 24));
        std::memcpy(row, run.at(run.scene, s, y), 24);
      } else {
        std::memmove(row, row + 24, static_cast<size_t>(rowBytes - 24));
        std::memcpy(row + rowBytes - 24, run.at(run.scene, s, y), 24);
      }
    }
    // At a width of 640 there are 80 steps of 8 pixels, so each gets duration / 80.
    endStep(run.engine, start, (run.width * run.duration / 640) / 80);
  };
  // Moving right, the scene's right edge must enter first, so s runs down from width - 8; moving
  // left, its left edge enters first and s runs up.
  if (fromLeft == Direction::Forward)
    for (int s = run.width - 8; s >= 0; s -= 8) step(s);
  else
    for (int s = 0; s < run.width - 7; s += 8) step(s);
}

void scrollRows(EffectRun& run, Direction fromTop) {
  const size_t rowBytes = static_cast<size_t>(run.width) * 3;
  auto step = [&](int s) {
    uint32_t start = now(run.engine);
    if (fromTop == Direction::Forward) {
      // Rows move down by 6, so the copy goes from the bottom up; the other order would overwrite
      // rows before they were read.
      for (int y = run.height - 1; y >= 6; --y) std::memcpy(run.at(run.screen, 0, y), run.at(run.screen, 0, y - 6), rowBytes);
      for (int i = 0; i < 6; ++i) std::memcpy(run.at(run.screen, 0, i), run.at(run.scene, 0, s + i), rowBytes);
    } else {
      // Rows move up here, so the safe order is from the top down.
      for (int y = 0; y + 6 < run.height; ++y) std::memcpy(run.at(run.screen, 0, y), run.at(run.screen, 0, y + 6), rowBytes);
      for (int i = 0; i < 6; ++i)
        std::memcpy(run.at(run.screen, 0, run.height - 6 + i), run.at(run.scene, 0, s + i), rowBytes);
    }
    endStep(run.engine, start, (run.height * run.duration / 480) / 80);
  };
  if (fromTop == Direction::Forward)
    for (int s = run.height - 6; s >= 0; s -= 6) step(s);
  else
    for (int s = 0; s <= run.height - 6; s += 6) step(s);
}

// ---- masks ----

// The mask image, copy mode forced, repeated from (0, 0) over the whole EffectSurface; a mask
// that does not load leaves it black.
void tileMask(EffectRun& run, const std::string& image) {
  // Black is mask value 0, so without a usable mask maskWipe switches all pixels in its first step
  // and softMask fades them all together.
  fill(run.work, 0, 0, 0);
  Surface mask;
  load_image(run.engine, mask, image);
  if (!mask.hasImage()) return;
  mask.trans_mode = kCopy;
  mask.alpha = -1;
  const int tileWidth = cell_width(mask), tileHeight = mask.height;
  if (tileWidth <= 0 || tileHeight <= 0) return;
  // Only the top-left tile is drawn; the loop below spreads it by copying bytes within the
  // EffectSurface.
  draw_sprite(mask, run.work, std::nullopt, 0, 0);
  const int rowBytes = run.width * 3, tileBytes = std::min(tileWidth, run.width) * 3;
  for (int y = 0; y < run.height; ++y) {
    uint8_t* row = run.at(run.work, 0, y);
    // The row one tile higher is already filled across the full width, which holds only while rows
    // are processed from the top. With a tile height of 100, row 250 copies row 150, itself a copy
    // of row 50.
    if (y >= tileHeight) {
      std::memcpy(row, run.at(run.work, 0, y - tileHeight), static_cast<size_t>(rowBytes));
      continue;
    }
    // The last copy is cut at the row's end: a 300-pixel tile on a 640-pixel row is repeated at
    // 300 in full and at 600 for 40 pixels.
    for (int x = tileBytes; x < rowBytes; x += tileBytes)
      std::memcpy(row + x, row, static_cast<size_t>(std::min(tileBytes, rowBytes - x)));
  }
}

// Kind 15: pixels switch to the scene as the level passes their mask value.
void maskWipe(EffectRun& run, const std::string& image) {
  tileMask(run, image);
  // Starting below zero lets the first step include pixels whose mask value is 0.
  int previous = -1, level = 1;
  // Never below 1, as it is a divisor. A duration of 1000 ms gives 3 ms a level, so a 16 ms pass
  // adds 5 levels.
  const int perLevel = std::max(run.duration / 256, 1);
  LevelSteps steps(run.engine, run.duration, 256);
  // No pass is drawn once the level reaches 255, so the brightest mask values are left to the
  // closing copy in run_effect.
  while (level < 255) {
    uint32_t start = now(run.engine);
    for (int y = run.rect.top; y <= run.rect.bottom; ++y) {
      const uint8_t* mask = run.at(run.work, run.rect.left, y);
      uint8_t* out = run.at(run.screen, run.rect.left, y);
      const uint8_t* scene = run.at(run.scene, run.rect.left, y);
      // Only the first byte of each mask pixel is compared. The range excludes the previous level,
      // so each pixel is copied in one pass only: going from 10 to 14 takes the values 11 to 14.
      for (int i = 0; i < run.rectBytes(); i += 3)
        if (mask[i] <= level && mask[i] > previous) std::memcpy(out + i, scene + i, 3);
    }
    paintWindow(run.engine);
    loop::pumpOne(run.engine, loop::PumpSleep::No);
    previous = level;
    level += steps.next(start, [perLevel](int64_t elapsed) { return elapsed / perLevel; });
  }
}

// Kind 18: each pixel fades over 255 levels, starting when the level passes its mask value.
void softMask(EffectRun& run, const std::string& image) {
  tileMask(run, image);
  // The EffectSurface is occupied by the mask, so the old picture needs a Surface of its own.
  Surface old = run.screen;
  int level = 1;
  const int perLevel = std::max(run.duration / 512, 1);
  LevelSteps steps(run.engine, run.duration, 512);
  // A pixel with mask value 255 starts last and is complete at level 510, hence about twice the
  // levels of maskWipe.
  while (level < 512) {
    uint32_t start = now(run.engine);
    for (int y = run.rect.top; y <= run.rect.bottom; ++y) {
      const uint8_t* mask = run.at(run.work, run.rect.left, y);
      const uint8_t* before = run.at(old, run.rect.left, y);
      const uint8_t* scene = run.at(run.scene, run.rect.left, y);
      uint8_t* out = run.at(run.screen, run.rect.left, y);
      for (int i = 0; i < run.rectBytes(); i += 3) {
        // For mask value 100 the fade starts at level 100, is about halfway at level 227 with
        // weights 128 and 127, and shows the pure scene from level 355.
        int e = level - mask[i];
        if (e < 0) continue;
        if (e > 254) {
          std::memcpy(out + i, scene + i, 3);
          continue;
        }
        for (int channel = i; channel < i + 3; ++channel)
          out[channel] = static_cast<uint8_t>(kMulTable[255 - e][before[channel]] + kMulTable[e][scene[channel]]);
      }
    }
    paintWindow(run.engine);
    loop::pumpOne(run.engine, loop::PumpSleep::No);
    level += steps.next(start, [perLevel](int64_t elapsed) { return elapsed / perLevel; });
  }
}

// ---- mosaics, whole screen ----

// Blocks laid out from the bottom-left corner, each the colour of its bottom-left pixel.
void drawMosaic(EffectRun& run, Surface& from, int block) {
  for (int bottom = run.height - 1; bottom >= 0; bottom -= block) {
    // Blocks are cut at the top edge: with a height of 600 and blocks of 160, the fourth row has
    // its bottom at 119 and only 120 rows.
    int top = std::max(bottom - block + 1, 0);
    for (int left = 0; left < run.width; left += block) {
      uint8_t colour[3];
      std::memcpy(colour, run.at(from, left, bottom), 3);
      int right = std::min(left + block, run.width);
      for (int y = top; y <= bottom; ++y) {
        uint8_t* pixel = run.at(run.screen, left, y);
        for (int x = left; x < right; ++x, pixel += 3) std::memcpy(pixel, colour, 3);
      }
    }
  }
}

void mosaicOut(EffectRun& run) {
  // Every block size samples this saved picture; sampling the screen would pick up the colours of
  // the previous, finer mosaic.
  copyRect(run, run.screen, run.work, wholeScreen(run));
  for (int block : {5, 10, 20, 40, 80, 160}) {
    uint32_t start = now(run.engine);
    drawMosaic(run, run.work, block);
    // Six steps of a tenth each make the mosaic last 600 ms for a duration of 1000, if drawing
    // keeps up.
    endStep(run.engine, start, run.duration / 10);
  }
}

void mosaicIn(EffectRun& run) {
  for (int block : {160, 80, 40, 20, 10, 5}) {
    uint32_t start = now(run.engine);
    drawMosaic(run, run.scene, block);
    endStep(run.engine, start, run.duration / 10);
  }
}

// Kind 90: the picture stays as it is for the duration, the window kept responsive.
void pause(EffectRun& run) {
  copyRect(run, run.screen, run.work, wholeScreen(run));
  for (int step = 0; step < 10; ++step) {
    uint32_t start = now(run.engine);
    // Handles messages until pumpOne returns false, but at most one per screen row, so a steady
    // stream of them cannot hold up the pause.
    for (int row = 0; row < run.height && loop::pumpOne(run.engine, loop::PumpSleep::No); ++row) {
    }
    paintWindow(run.engine);
    // Puts the saved picture back, undoing whatever message handling may have drawn on the screen
    // surface.
    copyRect(run, run.screen, run.work, wholeScreen(run));
    sleepRest(run.engine, start, run.duration / 10);
  }
}

// ---- plug-in effects ----

void runPluginEffect(Engine& engine, int duration, const std::string& specification, ClipRect rect) {
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  // Both edges are clamped to both limits, so a rectangle lying wholly outside shrinks to the
  // border instead of becoming empty: 700 to 800 on a 640-pixel screen becomes 639 to 639.
  rect.left = std::clamp(rect.left, 0, width - 1);
  rect.right = std::clamp(rect.right, 0, width - 1);
  rect.top = std::clamp(rect.top, 0, height - 1);
  rect.bottom = std::clamp(rect.bottom, 0, height - 1);
  const EffectSettings& settings = engine.graphics.effects;
  // The reductions combine: fast speed while skipping turns 1600 ms into 800 and then 100.
  if (settings.effect_speed == effect_speeds::Fast) duration /= 2;
  if (skippingEffects(engine)) duration /= 8;
  // Only the first slash separates library from parameters; later ones stay in the parameters.
  // Without a slash the plug-in gets an empty string.
  size_t slash = specification.find('/');
  std::string library = specification.substr(0, slash);
  std::string parameters = slash == std::string::npos ? std::string() : specification.substr(slash + 1);
  auto entry = reinterpret_cast<TorvEffectEntry>(engine.libraries.entryPoint(library, "Effect"));
  // The entry is called further down without another test, so this relies on scriptError not
  // returning.
  if (!entry) scriptError(sjis("エフェクトに指定したDLLが不正です"), sjis("エラー"));
  if (!usableScreenSurfaces(engine)) return;
  Surface& screen = engine.screenSurface;
  Surface& scene = engine.graphics.scene;
  entry(&engine.graphics.windowContents, &screen, &scene, screen.pixels.data(), scene.pixels.data(),
        TorvEffectRect{rect.left, rect.top, rect.right, rect.bottom}, parameters.c_str(), duration);
  EffectRun run{engine, screen, scene, engine.graphics.effect, width, height, rect, duration};
  // The scene is copied whatever the plug-in left in the rectangle, so screen and scene agree
  // there afterwards.
  copyRect(run, scene, screen, rect);
  paintWindow(engine);
  engine.graphics.sceneSettings.dirty = {};
  engine.platform.sleep(static_cast<uint32_t>(std::max(settings.effect_blank, 0)));
}

// Tells run_effect whether to finish with the scene or leave the transition's last picture
// standing.
enum class Ending { CopyScene, KeepPicture };

// run_effect has already dealt with the undefined, empty and plug-in kinds, so the default branch
// catches numbers with no transition. That branch has no return value and depends on scriptError
// not coming back.
Ending animate(EffectRun& run, int kind, const std::string& image) {
  switch (kind) {
    case effect_kind::Instant: return Ending::CopyScene;
    case 2: interlace(run, Strips::Columns, Direction::Forward); return Ending::CopyScene;
    case 3: interlace(run, Strips::Columns, Direction::Backward); return Ending::CopyScene;
    case 4: interlace(run, Strips::Rows, Direction::Forward); return Ending::CopyScene;
    case 5: interlace(run, Strips::Rows, Direction::Backward); return Ending::CopyScene;
    case 6: diagonal(run, Strips::Columns, Direction::Forward); return Ending::CopyScene;
    case 7: diagonal(run, Strips::Columns, Direction::Backward); return Ending::CopyScene;
    case 8: diagonal(run, Strips::Rows, Direction::Forward); return Ending::CopyScene;
    case 9: diagonal(run, Strips::Rows, Direction::Backward); return Ending::CopyScene;
    case 10: crossFade(run); return Ending::CopyScene;
    case 11: scrollColumns(run, Direction::Forward); return Ending::CopyScene;
    case 12: scrollColumns(run, Direction::Backward); return Ending::CopyScene;
    case 13: scrollRows(run, Direction::Forward); return Ending::CopyScene;
    case 14: scrollRows(run, Direction::Backward); return Ending::CopyScene;
    case effect_kind::MaskWipe: maskWipe(run, image); return Ending::CopyScene;
    case 16: mosaicOut(run); return Ending::KeepPicture;
    case 17: mosaicIn(run); return Ending::CopyScene;
    case effect_kind::SoftMask: softMask(run, image); return Ending::CopyScene;
    case 90: pause(run); return Ending::KeepPicture;
    default:
      scriptError(sjis("不正なエフェクト番号です。EFFECT命令をチェックしてください。"), sjis("エラー"));
  }
}

}  // namespace

bool skippingEffects(Engine& engine) { return engine.script.skipMode || loop::skipKeyHeld(engine); }

void run_effect(Engine& engine, int kind, int duration, const std::string& image, std::optional<ClipRect> rect) {
  const EffectSettings& settings = engine.graphics.effects;
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  ClipRect area = rect.value_or(ClipRect{0, 0, width - 1, height - 1});
  const bool skipping = skippingEffects(engine);
  const bool cut = settings.effect_speed == effect_speeds::Instant || (skipping && settings.effect_cut);
  // A plug-in that would be cut is not even loaded; it falls through and is turned into the
  // instant effect below.
  if (kind == effect_kind::Plugin && !cut) {
    runPluginEffect(engine, duration, image, area);
    return;
  }
  if (kind == effect_kind::Undefined) scriptError(sjis("未定義のエフェクトを使いました"), sjis("エラー"));
  if (kind == effect_kind::None) return;
  // Cleared before the transition runs, because a kind that keeps its picture sets it again
  // afterwards.
  engine.graphics.sceneSettings.dirty = {};
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, width - 1);
  area.bottom = std::min(area.bottom, height - 1);
  if (settings.effect_speed == effect_speeds::Fast) duration /= 2;
  if (settings.effect_speed == effect_speeds::Instant) kind = effect_kind::Instant;
  if (skipping) {
    if (settings.effect_cut) kind = effect_kind::Instant;
    else duration /= 8;
  }
  // An empty rectangle ends here without painting or waiting, though the dirty area has already
  // been cleared.
  if (area.right < area.left || area.bottom < area.top || !usableScreenSurfaces(engine)) return;

  EffectRun run{engine, engine.screenSurface, engine.graphics.scene, engine.graphics.effect,
                width, height, area, std::max(duration, 0)};
  if (animate(run, kind, image) == Ending::KeepPicture) {
    engine.platform.sleep(static_cast<uint32_t>(std::max(settings.effect_blank, 0)));
    // The screen now differs from the scene, so the whole of it is marked for the next update.
    engine.graphics.sceneSettings.dirty = {0, 0, width - 1, height - 1};
    return;
  }
  // Completes whatever the transition left undone, such as the second half of the cross-fade's
  // bytes or the last mask levels.
  copyRect(run, run.scene, run.screen, area);
  paintWindow(engine);
  if (kind != effect_kind::Instant) engine.platform.sleep(static_cast<uint32_t>(std::max(settings.effect_blank, 0)));
}

void showInstantly(Engine& engine, std::optional<ClipRect> rect) {
  run_effect(engine, effect_kind::Instant, 0, {}, rect);
}

void effectTail(Engine& engine) {
  int number = script::readNumExpr(engine);
  EffectSlot effect;
  // A comma decides the meaning of the first number: 10,500 is kind 10 for 500 ms, while 10 alone
  // names slot 10.
  if (script::skipBlanks(engine) == ',') {
    script::expectComma(engine);
    effect.kind = number;
    effect.duration = script::readNumExpr(engine);
    if (script::skipBlanks(engine) == ',') {
      script::expectComma(engine);
      effect.image = script::readStrTerm(engine);
    }
  } else if (number >= 0 && number < kEffectSlotCount) {
    // A number outside the slots is not reported here; `effect` keeps its default values.
    effect = engine.graphics.effects.slots[static_cast<size_t>(number)];
  }
  // Effect 0 changes nothing on the screen: the DirtyRect keeps growing until a later update.
  if (effect.kind == effect_kind::None) return;
  const DirtyRect& dirty = engine.graphics.sceneSettings.dirty;
  // Copied by value, since run_effect resets the DirtyRect that `dirty` refers to.
  ClipRect rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
  // Must come before run_effect, which takes the scene's pixels as they are.
  compose(engine, rect);
  run_effect(engine, effect.kind, effect.duration, effect.image, rect);
}

}  // namespace torvane::graphics
