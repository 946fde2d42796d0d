// Text rendering needs the glyph renderer, which the engine does not have yet. Until it does, a
// string sprite is refused with a message that says so, rather than shown as an empty or
// made-up picture.

#include "graphics/string_sprite.h"

#include "base/cp932.h"
#include "script/error.h"

namespace torvane::graphics {
namespace {

[[noreturn]] void notRenderable() {
  script::scriptError(base::sjis("文字列スプライト（画像タグ:s）はまだ描画できません。"), base::sjis("エラー"));
}

}  // namespace

void make_string_sprite(Engine&, Surface&, const std::vector<uint32_t>&, const std::string&, int, int, int, int) {
  notRenderable();
}

void make_string_sprite_default(Engine&, Surface&, const std::vector<uint32_t>&, const std::string&) {
  notRenderable();
}

}  // namespace torvane::graphics
