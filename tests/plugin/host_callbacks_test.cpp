// The host callbacks called as a plug-in calls them, on an engine in this process: archive
// lookups, the font, sprite copies into drawing contexts, and contexts that are not the host's.

#include "base/cp932.h"
#include "graphics/screen.h"
#include "plugin/plugin_api.h"
#include "support/archive_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace torvane::testing {
namespace {

// The name asked for differs from the stored one in letter case and in the kind of slash, and must
// still match. The entry is stored as it is, so offset and length can be checked against the raw
// bytes of the archive.
TEST(HostCallbacks, TvaGetFileReportsTheEntryWithoutExtractingIt) {
  ArchiveGame game;
  game.writeArchive("arc.tva", {storedEntry("a.txt", "one"), storedEntry("image\\b.txt", "second")});
  game.command("tva");
  char archivePath[256] = {};
  int32_t offset = -1, length = -1;
  ASSERT_EQ(TVAGetFile("Image/B.TXT", archivePath, &offset, &length), 1);
  EXPECT_EQ(length, 6);
  std::string bytes = readFileText(game.game.path() / "arc.tva");
  // The offset counts from the start of the archive file. Had the callback left it at -1, the cast
  // would give a huge position and substr would throw.
  EXPECT_EQ(bytes.substr(static_cast<size_t>(offset), 6), "second");
  EXPECT_NE(std::string(archivePath).find("arc.tva"), std::string::npos);
  EXPECT_EQ(TVAGetFile("missing.txt", archivePath, &offset, &length), 0);
}

TEST(HostCallbacks, FontTypeIsTheTextWindowsFace) {
  ArchiveGame game;
  char face[256] = {};
  int32_t index = -1;
  TorvGetFontType(face, &index);
  EXPECT_EQ(std::string(face), game.engine.fonts.defaultTextFace);
}

// A context is passed as a pointer to a surface: TorvGetDestDC stands for the screen surface and
// TorvGetSrcDC for the scene.
TEST(HostCallbacks, SpritesAndTheBackgroundAreCopiedOnlyIntoTheHostsContexts) {
  ArchiveGame game;
  graphics::createScreenSurfaces(game.engine);
  graphics::Surface& sprite = game.engine.graphics.sprites[4].surface;
  sprite = graphics::Surface::create24(3, 2);
  std::memset(sprite.pixels.data(), 0x7F, sprite.pixels.size());
  game.engine.graphics.sprites[4].name = "x.bmp";

  // The stranger has the sprite's own size and pixel format, so nothing but its not being one of
  // the host's surfaces can stop the copy.
  graphics::Surface stranger = graphics::Surface::create24(3, 2);
  BltSpriteTo(&stranger, 4);
  EXPECT_EQ(stranger.rowFromTop(0)[0], 0);

  BltSpriteTo(TorvGetDestDC(), 4);
  // A pixel takes 3 bytes, so in the bottom row index 2 * 3 is the last of the sprite's 3 pixels.
  // The next line looks at x = 3, just right of it, which must stay black.
  EXPECT_EQ(game.engine.screenSurface.rowFromTop(1)[2 * 3], 0x7F);
  EXPECT_EQ(game.engine.screenSurface.rowFromTop(0)[3 * 3], 0);
  BltSpriteTo(TorvGetDestDC(), 1000);  // no such sprite: nothing happens

  int32_t width = 0, height = 0, cells = 0;
  EXPECT_EQ(GetSpriteData(4, &width, &height, &cells), 1);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);

  graphics::Surface& background = game.engine.graphics.background;
  background = graphics::Surface::create24(2, 2);
  std::memset(background.pixels.data(), 0x55, background.pixels.size());
  BltBGTo(TorvGetSrcDC());
  // Index 1 * 3 + 2 = 5 is the last byte of the 2 by 2 background's last pixel; row 2 is the first
  // one below it.
  EXPECT_EQ(game.engine.graphics.scene.rowFromTop(1)[1 * 3 + 2], 0x55);
  EXPECT_EQ(game.engine.graphics.scene.rowFromTop(2)[0], 0);
}

// These callbacks write the cell and alpha into the sprite's slot, so a later drawing of the same
// sprite sees them.
TEST(HostCallbacks, SpriteDrawingsKeepTheCellAndAlphaTheyWereGiven) {
  ArchiveGame game;
  graphics::createScreenSurfaces(game.engine);
  graphics::SpriteSlot& slot = game.engine.graphics.sprites[4];
  slot.name = "x.bmp";
  slot.surface = graphics::Surface::create24(4, 2);
  slot.surface.cell_count = 2;
  std::memset(slot.surface.pixels.data(), 0x7F, slot.surface.pixels.size());

  RenderSprite(4, 1, 255, 10, 20);
  EXPECT_EQ(slot.surface.cell, 1);
  // Drawn at (10, 20), the cell covers x 10 to 11 and y 20 to 21, so this is its bottom right
  // pixel.
  EXPECT_EQ(game.engine.graphics.scene.rowFromTop(21)[11 * 3], 0x7F);
  EXPECT_EQ(game.engine.graphics.scene.rowFromTop(21)[12 * 3], 0);  // the cell is 2 pixels wide

  DrawSP2(4, 0, 300, 50, 50, 100, 100, 0);
  EXPECT_EQ(slot.surface.alpha, 255);  // clamped, and kept, unlike the drawsp2 command
  // The call before asked for cell 0 and alpha 255, so the values checked below come from this
  // one: cell 9 is beyond the two cells, and alpha -3 becomes 0.
  DrawSP(4, 9, -3, 0, 0);
  EXPECT_EQ(slot.surface.cell, 1);  // clamped to cell_count, which the drawer turns into the last cell
  EXPECT_EQ(slot.surface.alpha, 0);
}

// Positions at the ends of the int range, where the far edge of the sprite does not fit in an
// int: nothing is drawn and nothing overflows.
TEST(HostCallbacks, SpritesDrawnAtTheEndsOfTheIntRangeDrawNothing) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  const struct {
    const char* name;
    // Runs after the engine below is set up. The lambdas need no capture, since kMax and kMin are
    // constants used by value.
    std::function<void()> draw;
    bool onScreen;  // else into the scene
  } cases[] = {
      {"RenderSprite x at the end", [] { RenderSprite(4, 1, 200, kMax, 10); }, false},
      {"RenderSprite y at the end", [] { RenderSprite(4, 1, 200, 10, kMax); }, false},
      {"RenderSprite both near the end", [] { RenderSprite(4, 1, 200, 2147483600, 2147483600); }, false},
      {"RenderSprite at the start", [] { RenderSprite(4, 1, 200, kMin, kMin); }, false},
      {"DrawSP at the end", [] { DrawSP(4, 1, 200, kMax, kMax); }, true},
      {"DrawSP at the start", [] { DrawSP(4, 1, 200, kMin, kMin); }, true},
      {"DrawSP2 centred at the end", [] { DrawSP2(4, 1, 200, kMax, kMax, 100, 100, 45); }, true},
      {"DrawSP2 scaled the most", [] { DrawSP2(4, 1, 200, kMax, kMin, kMax, kMin, kMin); }, true},
      {"DrawBG2 centred at the end", [] { DrawBG2(kMax, kMax, 100, 100, kMax); }, true},
  };
  for (const auto& test : cases) {
    // A new engine for each case, because a drawing leaves its cell and alpha in the slot and its
    // pixels on the surfaces.
    ArchiveGame game;
    graphics::createScreenSurfaces(game.engine);
    graphics::SpriteSlot& slot = game.engine.graphics.sprites[4];
    slot.name = "x.bmp";
    slot.surface = graphics::Surface::create24(4, 2);
    slot.surface.cell_count = 2;
    std::memset(slot.surface.pixels.data(), 0x7F, slot.surface.pixels.size());
    // DrawBG2 draws the background instead of sprite 4, so it needs a filled picture too.
    game.engine.graphics.background = graphics::Surface::create24(640, 480);
    std::memset(game.engine.graphics.background.pixels.data(), 0x7F, game.engine.graphics.background.pixels.size());
    test.draw();
    const graphics::Surface& target = test.onScreen ? game.engine.screenSurface : game.engine.graphics.scene;
    EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), 0x7F), 0) << test.name;
  }
}

TEST(HostCallbacks, AllocDibGivesFourZerosForAMissingFile) {
  ArchiveGame game;
  // The sizes start at 1, so zeros afterwards show that AllocDIB wrote them. FreeDIB must then
  // accept the same structure with null bits.
  TorvDIB dib{1, 1, 1, nullptr};
  AllocDIB(&dib, "missing.bmp");
  EXPECT_EQ(dib.width, 0);
  EXPECT_EQ(dib.height, 0);
  EXPECT_EQ(dib.paletteEntries, 0);
  EXPECT_EQ(dib.bits, nullptr);
  FreeDIB(&dib);
}

}  // namespace
}  // namespace torvane::testing
