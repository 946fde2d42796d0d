// The drawing callbacks a plug-in calls, with any arguments: each record of the input is one
// call (a byte choosing it, then its 32-bit arguments). A plug-in may pass any number at all;
// none may draw outside a picture or overflow.

#include "base/byte_reader.h"
#include "engine/engine.h"
#include "graphics/screen.h"
#include "platform/headless/headless_platform.h"
#include "plugin/plugin_api.h"

#include <cstring>
#include <filesystem>

namespace {

const std::filesystem::path& gameFolder() {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/torvane-fuzz-XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  return folder;
}

// Sprites 0-3 of every transparency mode the drawers tell apart, two cells each.
void addSprites(torvane::Engine& engine) {
  using namespace torvane::graphics;
  const int modes[] = {kCopy, kAlphaMask, kTopLeftKey, kExplicitKey};
  for (int number = 0; number < 4; ++number) {
    SpriteSlot& sprite = engine.graphics.sprites[static_cast<size_t>(number)];
    sprite.name = "sprite.bmp";
    sprite.surface = Surface::create24(16, 6);
    sprite.surface.cell_count = 2;
    sprite.surface.trans_mode = modes[number];
    for (size_t i = 0; i < sprite.surface.pixels.size(); ++i) sprite.surface.pixels[i] = static_cast<uint8_t>(i * 37);
  }
  engine.graphics.background = Surface::create24(64, 48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  platform::HeadlessPlatform platform({}, platform::TimeLimit(10000));
  Engine engine(platform, gameFolder());
  engine.script.screenWidth = 64;
  engine.script.screenHeight = 48;
  graphics::createScreenSurfaces(engine);
  addSprites(engine);
  base::ByteReader input(data, size);
  while (!input.atEnd()) {
    const uint8_t call = input.u8();
    int32_t a[8];
    for (int32_t& argument : a) argument = input.i32le();
    switch (call % 10) {
      case 0: RenderSprite(a[0], a[1], a[2], a[3], a[4]); break;
      case 1: DrawSP(a[0], a[1], a[2], a[3], a[4]); break;
      case 2: DrawSP2(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
      case 3: DrawBG2(a[0], a[1], a[2], a[3], a[4]); break;
      case 4: DrawFill(a[0], a[1], a[2]); break;
      case 5: DrawBG(); break;
      case 6: BltSpriteTo(a[1] & 1 ? TorvGetSrcDC() : TorvGetDestDC(), a[0]); break;
      case 7: BltBGTo(a[1] & 1 ? TorvGetSrcDC() : TorvGetDestDC()); break;
      case 8: {
        int32_t width = 0, height = 0, cells = 0;
        GetSpriteData(a[0], &width, &height, &cells);
        break;
      }
      default: DrawClear(); break;
    }
  }
  return 0;
}
