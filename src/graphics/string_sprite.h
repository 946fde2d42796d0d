#pragma once
// Rendering of string sprites (the image tag :s). The image loader parses the form and hands
// it here; the Surface already carries the cell fields the tag sets.

#include "graphics/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Glyph cells of w × h with the given advance; `mode` is the size group's fourth number.
void make_string_sprite(Engine& engine, Surface& surface, const std::vector<uint32_t>& colours,
                        const std::string& text, int width, int height, int advance, int mode);
// The same with the renderer's default cell size.
void make_string_sprite_default(Engine& engine, Surface& surface, const std::vector<uint32_t>& colours,
                                const std::string& text);

}  // namespace torvane::graphics
