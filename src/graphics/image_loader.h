#pragma once
// The one image loader: an image specification (ImageTag and file name) into a Surface, from a
// plain file, the archives, an unpacker, or a decoder plug-in.

#include "graphics/image_tag.h"
#include "graphics/surface.h"

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Loads the specification; whether the Surface now holds an image. In JPEG mode a failed
// "x.bmp" is tried again as "x.jpg".
bool load_image(Engine& engine, Surface& surface, const std::string& specification);
// One attempt. The same specification as last time only rewinds the animation to cell 0.
bool load_image_once(Engine& engine, Surface& surface, const std::string& specification);
// Decodes a plain file with the system picture loader, whatever its extension, as a 24-bit
// single-cell image. A missing or undecodable file is the picture loader's error
// ("JPEGがロード出来ません。OLEが使えません"), after a line naming the file and the reason.
void loadPicture(Engine& engine, Surface& surface, const std::string& name);
// The text a string sprite shows: as written, or the string variable that "$n" names.
std::string stringSpriteText(const Engine& engine, const StringSpriteForm& form);

}  // namespace torvane::graphics
