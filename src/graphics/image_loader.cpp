#include "graphics/image_loader.h"

#include "archive/archive_set.h"
#include "archive/lzss.h"
#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/sjis_text.h"
#include "base/warnings.h"
#include "engine/engine.h"
#include "graphics/draw.h"
#include "graphics/image_tag.h"
#include "graphics/picture_file.h"
#include "graphics/spb.h"
#include "graphics/string_sprite.h"
#include "script/error.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace torvane::graphics {

using base::sjis;
using script::scriptError;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotOpen(const std::string& name) {
  scriptError(sjis("ファイル") + name + sjis("を開けません。"), sjis("ロードエラー"));
}

// Formats the picture library reads besides JPEG.
bool isPictureFormat(const std::string& extension) {
  static constexpr std::string_view kExtensions[] = {"png", "gif", "webp", "tga", "tif", "tiff", "pcx", "pnm",
                                                     "ppm", "pgm", "pbm", "xpm", "lbm", "iff", "qoi"};
  // The comparison is exact, so the extension has to arrive in lower case and without its dot, as
  // decodeFile passes it.
  return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

// A picture becomes a 24-bit Surface. Under the tag :a a single-cell picture with an alpha
// channel supplies its own mask: the Surface is laid out twice as wide, colour on the left and
// the mask (255 - opacity) on the right, as an alpha-mask BMP would be.
void fillFromPicture(Surface& surface, const platform::DecodedPicture& picture) {
  // The mode and the cell count come from applyTag, which has therefore run by now. With several
  // cells, or without alpha, the picture is taken as it stands.
  bool ownMask = surface.trans_mode == kAlphaMask && surface.cell_count == 1 && !picture.alpha.empty();
  int width = picture.width;
  create_blank(surface, ownMask ? width * 2 : width, picture.height, 24);
  if (!surface.hasImage()) return;
  const int pictureStride = Surface::strideFor(width, 24);
  for (int row = 0; row < picture.height; ++row) {
    uint8_t* target = surface.pixels.data() + static_cast<size_t>(row) * surface.stride;
    // Rows are copied one by one because a Surface of doubled width has a longer stride than the
    // picture. Row numbers mean the same storage order on both sides, so nothing is flipped here.
    std::memcpy(target, picture.pixels.data() + static_cast<size_t>(row) * pictureStride, static_cast<size_t>(width) * 3);
    if (!ownMask) continue;
    // The alpha plane holds one byte per pixel with no row padding, unlike the colour rows.
    const uint8_t* opacity = picture.alpha.data() + static_cast<size_t>(row) * width;
    uint8_t* mask = target + width * 3;
    // An opacity of 200 becomes 55 in all three channels; full opacity becomes 0.
    for (int x = 0; x < width; ++x) std::memset(mask + x * 3, 255 - opacity[x], 3);
  }
}

// A damaged picture that still decoded is named on standard error with what was wrong.
bool decodePictureBytes(Surface& surface, std::span<const uint8_t> bytes, const std::string& name,
                        std::string& reason) {
  platform::DecodedPicture picture;
  if (!decodePictureFile(bytes, base::lowerExtension(name), kMaxImageDimension, picture, reason)) return false;
  if (!picture.damage.empty()) base::warnAboutFile(name, picture.damage);
  fillFromPicture(surface, picture);
  return true;
}

[[noreturn]] void pictureFailed(const std::string& name, const std::string& reason) {
  base::warnAboutFile(name, reason);
  scriptError(sjis("JPEGがロード出来ません。OLEが使えません"), sjis("エラー"));
}

// The JPEG loader, and the system picture loader of `loadPicture`: any failure is its error.
void loadPictureFile(Surface& surface, const fs::path& path, const std::string& name) {
  std::string reason;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &reason);
  if (!bytes || !decodePictureBytes(surface, *bytes, name, reason)) pictureFailed(name, reason);
}

// PNG, GIF, WebP and the other formats besides JPEG: a file that cannot be read is named with
// the reason and leaves no image, as a damaged BMP does.
void loadOtherPictureFile(Surface& surface, const fs::path& path, const std::string& name) {
  std::string reason;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &reason);
  if (!bytes || !decodePictureBytes(surface, *bytes, name, reason)) base::warnAboutFile(name, reason);
}

// Image-decoder plug-ins hand back two blocks allocated with malloc: a BMP information header
// with its palette, and the pixel rows. The host frees both. Their allocation sizes bound what
// is read from them.
using GetPictureEntry = int (*)(const char* fileName, long length, unsigned int flag, void** information,
                                void** bits, void* progressCallback, long userData);

bool decodeWithPlugin(Engine& engine, Surface& surface, const std::string& library, const fs::path& path,
                      const std::string& name) {
  auto entry = reinterpret_cast<GetPictureEntry>(engine.libraries.entryPoint(library, "GetPicture"));
  if (!entry) {
    base::warnAboutFile(name, "decoder plug-in " + library + " cannot be loaded or has no GetPicture");
    return false;
  }
  void* information = nullptr;
  void* bits = nullptr;
  int result = entry(path.c_str(), 0, 0, &information, &bits, nullptr, 0);
  std::unique_ptr<void, decltype(&std::free)> ownedInformation(information, &std::free);
  std::unique_ptr<void, decltype(&std::free)> ownedBits(bits, &std::free);
  if (result != 0 || !information || !bits) {
    base::warnAboutFile(name, "decoder plug-in " + library + " could not read it");
    return false;
  }
  size_t informationSize = malloc_usable_size(information);
  size_t bitsSize = malloc_usable_size(bits);
  // A BMP file in memory: file header, then the information block, then the pixels, so the one
  // BMP reader checks everything the plug-in handed back.
  std::vector<uint8_t> file(14);
  file[0] = 'B';
  file[1] = 'M';
  const auto* informationBytes = static_cast<const uint8_t*>(information);
  file.insert(file.end(), informationBytes, informationBytes + informationSize);
  uint32_t pixelOffset = static_cast<uint32_t>(file.size());
  std::memcpy(file.data() + 10, &pixelOffset, 4);
  const auto* bitsBytes = static_cast<const uint8_t*>(bits);
  file.insert(file.end(), bitsBytes, bitsBytes + bitsSize);
  std::string reason = load_bmp_memory(surface, file);
  if (!reason.empty()) base::warnAboutFile(name, "decoder plug-in " + library + ": " + reason);
  return surface.hasImage();
}

// After the file was looked for: go on to the mask, the final check and the filters, or stop.
enum class Found { CheckTheImage, ReturnQuietly };

Found decodeFile(Engine& engine, Surface& surface, const fs::path& path, const std::string& name) {
  const LoaderSettings& settings = engine.graphics.loader;
  std::string extension = base::lowerExtension(name);
  if (extension == "jpg" || extension == "jpeg") {
    loadPictureFile(surface, path, name);
    return Found::CheckTheImage;
  }
  if (extension == "spb") {
    std::string failure;
    std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(path, &failure);
    if (!bytes) base::warnAboutFile(name, failure);
    else if (std::optional<Surface> image = spbDecode(*bytes)) takeImage(surface, std::move(*image));
    else base::warnAboutFile(name, "not an SPB image");
    return Found::CheckTheImage;
  }
  if (extension == "bmp") {
    if (std::string reason = load_bmp_file(surface, path); !reason.empty()) base::warnAboutFile(name, reason);
    return Found::CheckTheImage;
  }
  for (const std::string& decoder : settings.decoders) {
    size_t bar = decoder.find('|');
    if (bar == std::string::npos || decoder.substr(bar + 1) != extension) continue;
    decodeWithPlugin(engine, surface, decoder.substr(0, bar), path, name);
    return Found::CheckTheImage;
  }
  if (isPictureFormat(extension)) {
    loadOtherPictureFile(surface, path, name);
    return Found::CheckTheImage;
  }
  if (settings.jpegMode || engine.errors.noLoadError) return Found::CheckTheImage;
  cannotOpen(name);
}

// A file extracted for the loader is deleted once it has been read.
struct ExtractedFile {
  std::optional<fs::path> path;
  ~ExtractedFile() {
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    if (path) fs::remove(*path, ignored);
  }
};

// A directory of that name, or a path whose status cannot be read, counts as not found, and the
// search goes on elsewhere.
std::optional<fs::path> plainFile(Engine& engine, const std::string& name) {
  auto path = engine.files.find(name);
  std::error_code error;
  if (path && fs::is_regular_file(*path, error)) return path;
  return std::nullopt;
}

void makeDummy(Surface& surface) { create_blank(surface, 2, 2, 24); }

std::span<const uint8_t> asBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// JPEG entries are stored as they are; their bytes go to the picture loader from memory. Should
// that ever fail, memory is given up for the rest of the run and the bytes go through a file.
void loadArchivedJpeg(Engine& engine, Surface& surface, const archive::ArchiveEntry& entry, const std::string& name) {
  std::optional<std::string> bytes = archive::readArchiveEntry(engine, entry);
  std::string reason = "the archive entry cannot be read";
  if (!bytes) pictureFailed(name, reason);
  LoaderSettings& settings = engine.graphics.loader;
  if (settings.directArchiveJpeg && decodePictureBytes(surface, asBytes(*bytes), name, reason)) return;
  settings.directArchiveJpeg = false;
  ExtractedFile copy{engine.host.tempFolder / "dm.jpg"};
  std::ofstream(*copy.path, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  loadPictureFile(surface, *copy.path, name);
}

void loadArchivedBmp(Engine& engine, Surface& surface, const archive::ArchiveEntry& entry, const std::string& name) {
  if (entry.type == 0) scriptError(sjis("BMPが圧縮されていません"), sjis("エラー"));
  std::optional<std::string> stored = archive::readArchiveEntry(engine, entry);
  if (!stored) {
    base::warnAboutFile(name, "the archive entry cannot be read");
    return;
  }
  if (entry.type == 1) {
    if (std::optional<Surface> image = spbDecode(asBytes(*stored))) takeImage(surface, std::move(*image));
    else base::warnAboutFile(name, "the archived SPB image is damaged");
    return;
  }
  if (entry.type != 2) {
    base::warnAboutFile(name, "unknown archive entry type " + std::to_string(entry.type));
    return;
  }
  std::vector<uint8_t> bmp = archive::lzssDecode(asBytes(*stored), entry.size);
  if (std::string reason = load_bmp_memory(surface, bmp); !reason.empty()) base::warnAboutFile(name, reason);
}

[[noreturn]] void notInArchives(const std::string& name) {
  scriptError(sjis("TVAアーカイブからファイル") + name + sjis("がみつかりません"), sjis("エラー"));
}

// JPEG and BMP images are read straight from the archive set; the two kinds differ in which
// of the quiet settings wins when the entry is missing. Nothing is done for other names.
std::optional<Found> loadFromArchiveSet(Engine& engine, Surface& surface, const std::string& name) {
  // The length test also protects the substr below, where size() - 3 would wrap round for a
  // shorter name. An empty result means "not handled here", and findAndDecode goes on to
  // openResource.
  if (!engine.archive.archiveMode || name.size() < 3) return std::nullopt;
  // Only the last three characters count: "A.JPG" is taken, while "a.jpeg" ends in "peg" and is
  // not.
  const std::string ending = base::lowerAscii(name.substr(name.size() - 3));
  if (ending != "jpg" && ending != "bmp") return std::nullopt;
  const LoaderSettings& settings = engine.graphics.loader;
  bool quiet = settings.jpegMode || engine.errors.noLoadError;
  // With dummyOnMissing and jpegMode both on, a missing "a.jpg" leaves the Surface empty, so the
  // caller can try again, while a missing "a.bmp" gets the dummy image.
  std::optional<archive::ArchiveEntry> entry = archive::findInArchives(engine, name);
  if (!entry) {
    // A missing JPEG is quiet before it is replaced by the dummy; a missing BMP the other way round.
    if (settings.dummyOnMissing && (ending == "bmp" || !quiet)) makeDummy(surface);
    else if (!quiet) notInArchives(name);
  } else if (ending == "jpg") {
    loadArchivedJpeg(engine, surface, *entry, name);
  } else {
    loadArchivedBmp(engine, surface, *entry, name);
  }
  // Missing entries that were kept quiet return this too, so they still meet the final check in
  // load_image_once.
  return Found::CheckTheImage;
}

// Steps from finding the file to its decoded image.
Found findAndDecode(Engine& engine, Surface& surface, const std::string& name) {
  const LoaderSettings& settings = engine.graphics.loader;
  // Declared at function level so that an extracted copy outlives decodeFile and is deleted only
  // on leaving.
  ExtractedFile extracted;
  std::optional<fs::path> path = plainFile(engine, name);
  if (!path) {
    if (std::optional<Found> found = loadFromArchiveSet(engine, surface, name)) return *found;
    extracted.path = archive::openResource(engine, name);
    path = extracted.path;
  }
  if (!path) {
    // The dummy is considered before the quiet settings, so with both on the caller gets an image
    // instead of a failure.
    if (settings.dummyOnMissing) {
      makeDummy(surface);
      return Found::CheckTheImage;
    }
    if (settings.jpegMode || engine.errors.noLoadError) return Found::ReturnQuietly;
    cannotOpen(name);
  }
  // The extension is taken from the requested name, not from the path of an extracted copy.
  return decodeFile(engine, surface, *path, name);
}

// Only what the tag names is changed, so the default transparency set by load_image_once remains
// for a plain file name or an unknown tag letter.
void applyTag(Engine& engine, Surface& surface, const ImageTag& tag) {
  if (tag.transMode) surface.trans_mode = *tag.transMode;
  if (tag.transMode == kExplicitKey) {
    // An explicit key is either a palette index (":!5") or a colour (":#FF0000"); the fields of
    // the other form are left alone.
    if (tag.keyIndex) {
      surface.key_index = *tag.keyIndex;
    } else {
      surface.key_red = tag.keyRed;
      surface.key_green = tag.keyGreen;
      surface.key_blue = tag.keyBlue;
    }
  }
  if (tag.hasTag) surface.anim_clock = engine.platform.milliseconds();
  if (tag.cells) {
    surface.cell_count = tag.cells->count;
    surface.cell_wait = tag.cells->wait;
    surface.cell_waits = tag.cells->waits;
    surface.anim_mode = tag.cells->mode;
  }
}

// Each colour becomes one cell, so three colours give a cell_count of 3. The cells do not animate
// by themselves: the wait and the mode are both set to stand still.
void makeStringSprite(Engine& engine, Surface& surface, const StringSpriteForm& form) {
  surface.cell_count = static_cast<int>(form.colours.size());
  surface.cell = 0;
  surface.cell_wait = kNeverAdvance;
  surface.anim_mode = kNoAnimation;
  surface.trans_mode = kAlphaMask;
  surface.is_text = 1;
  const std::string text = stringSpriteText(engine, form);
  // Width and spacing are passed on as one sum: a width of 24 with a spacing of 2 gives 26.
  // Without a size in the tag, the default variant chooses the measures.
  if (form.hasSize)
    make_string_sprite(engine, surface, form.colours, text, form.width, form.height, form.width + form.spacing,
                       form.parameter);
  else
    make_string_sprite_default(engine, surface, form.colours, text);
}

void mergeMask(Engine& engine, Surface& surface, const std::string& maskFile) {
  if (surface.cell_count > 1)
    scriptError(sjis("画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。"), sjis("エラー"));
  if (!surface.hasImage()) return;
  const int cellWidth = cell_width(surface);
  const int height = surface.height;
  Surface work;
  create_blank(work, 2 * cellWidth, height, 24);
  Surface mask;
  load_image(engine, mask, maskFile);
  copyToTruecolour(surface, 0, 0, cellWidth, height, work, 0, 0);
  copyToTruecolour(mask, 0, 0, cellWidth, height, work, cellWidth, 0);
  Surface merged;
  merged.key_red = surface.key_red;
  merged.key_green = surface.key_green;
  merged.key_blue = surface.key_blue;
  merged.key_index = surface.key_index;
  surface = std::move(merged);
  surface.width = work.width;
  surface.height = work.height;
  surface.bitsPerPixel = work.bitsPerPixel;
  surface.stride = work.stride;
  surface.image_size = work.image_size;
  surface.info_header = work.info_header;
  surface.pixels = std::move(work.pixels);
  surface.trans_mode = kAlphaMask;
}

void applyFilters(Surface& surface, const ImageTag& tag) {
  if (!tag.brightness && !tag.colourFilter) return;
  if (!surface.hasImage()) return;
  // Only full-colour images are filtered; the brightness filter checks this too, since it would
  // otherwise run past the rows of a paletted image.
  if (surface.palette_size != 0 || surface.bitsPerPixel != 24)
    scriptError(sjis("フルカラー画像以外ではフィルタはかけられません"), sjis("エラー"));
  // A factor of 255 changes nothing and 0 gives black; 200 with factor 128 gives 25600 / 255 =
  // 100. Larger factors brighten up to the limit of 255, and negative ones give 0.
  auto scale = [](int value, int factor) { return static_cast<uint8_t>(std::clamp(value * factor / 255, 0, 255)); };
  // Only the first cell_width columns of each row are filtered; pixels further right keep their
  // values.
  const int columns = cell_width(surface);
  for (int y = 0; y < surface.height; ++y) {
    uint8_t* pixel = surface.rowFromTop(y);
    for (int x = 0; x < columns; ++x, pixel += 3) {
      if (tag.brightness)
        for (int channel = 0; channel < 3; ++channel) pixel[channel] = scale(pixel[channel], *tag.brightness);
      if (tag.colourFilter) {
        // Pixels are stored blue, green, red, while the tag lists red, green, blue, so the indices
        // run in opposite directions. Brightness has already been applied to these values.
        pixel[0] = scale(pixel[0], (*tag.colourFilter)[2]);
        pixel[1] = scale(pixel[1], (*tag.colourFilter)[1]);
        pixel[2] = scale(pixel[2], (*tag.colourFilter)[0]);
      }
    }
  }
}

}  // namespace

bool load_image_once(Engine& engine, Surface& surface, const std::string& requested) {
  // Cut before the comparison, so an overlong request still matches the shortened form remembered
  // from last time.
  std::string specification = requested.substr(0, kMaxSpecificationLength);
  if (!surface.spec.empty() && surface.spec == specification) {
    surface.cell = 0;
    return surface.hasImage();
  }
  const LoaderSettings& settings = engine.graphics.loader;
  reset(surface);
  // Recorded before loading, so a name that failed quietly is not searched for again: the next
  // call takes the early return above with false.
  surface.spec = specification;
  surface.trans_mode = settings.defaultTransparency;
  // A name starting with '*' needs no file: it gives a 1 × 1 image with the top-left key, whatever
  // the default transparency is.
  if (!specification.empty() && specification[0] == '*') {
    create_blank(surface, 1, 1, 24);
    surface.trans_mode = kTopLeftKey;
    return true;
  }
  ImageTag tag = parseImageTag(specification);
  applyTag(engine, surface, tag);
  if (tag.stringSprite) {
    makeStringSprite(engine, surface, *tag.stringSprite);
    return surface.hasImage();
  }
  // String sprites have already returned, so only file names are logged, and missing files are
  // logged too. A mask file is logged by its own load.
  if (engine.saves.fileLogOn) engine.nameLogs.files.add(tag.fileName);
  if (findAndDecode(engine, surface, tag.fileName) == Found::ReturnQuietly) return false;
  // The mask comes before the filters because the merge rebuilds the picture in 24 bits, the depth
  // applyFilters asks for.
  if (!tag.maskFile.empty()) mergeMask(engine, surface, tag.maskFile);
  // In JPEG mode an empty Surface becomes a false result, which load_image answers with its second
  // name. Otherwise it is a script error, even under noLoadError.
  if (!surface.hasImage() && !settings.jpegMode) scriptError(sjis("ロード失敗!"), sjis("エラー"));
  applyFilters(surface, tag);
  return surface.hasImage();
}

void loadPicture(Engine& engine, Surface& surface, const std::string& name) {
  std::optional<fs::path> path = plainFile(engine, name);
  if (!path) pictureFailed(name, "no such file");
  reset(surface);
  loadPictureFile(surface, *path, name);
}

bool load_image(Engine& engine, Surface& surface, const std::string& specification) {
  if (load_image_once(engine, surface, specification)) return true;
  if (!engine.graphics.loader.jpegMode) return false;
  std::string changed = specification;
  size_t dot = changed.rfind('.');
  if (dot != std::string::npos) {
    // Each of the three characters after the last dot is changed only if it equals the lower-case
    // letter of "bmp" in that place: "a.bmp" becomes "a.jpg", while "a.png" and "a.BMP" stay as
    // they are.
    const char replacements[3][2] = {{'b', 'j'}, {'m', 'p'}, {'p', 'g'}};
    for (size_t i = 0; i < 3 && dot + 1 + i < changed.size(); ++i)
      if (changed[dot + 1 + i] == replacements[i][0]) changed[dot + 1 + i] = replacements[i][1];
  }
  // For an unchanged name this call finds the specification remembered from the first try and
  // returns false without another search, so the error follows directly.
  if (load_image_once(engine, surface, changed)) return true;
  scriptError(changed, sjis("ロードエラー(JPEGMODE)"));
}

std::string stringSpriteText(const Engine& engine, const StringSpriteForm& form) {
  const std::string& text = form.text;
  if (text.empty() || text[0] != '$') return text;
  // "$12" gives 12, "$" alone gives 0, and characters after the digits are ignored. The loop stops
  // once the number reaches kVariableCount, so a long run of digits cannot overflow.
  int number = 0;
  for (size_t i = 1; i < text.size() && text[i] >= '0' && text[i] <= '9' && number < script::kVariableCount; ++i)
    number = number * 10 + (text[i] - '0');
  return engine.variables.getStr(number);
}

}  // namespace torvane::graphics
