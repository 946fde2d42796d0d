/*
 * Turns a font name, a character or a language into a font file on disk, and lists the faces fit
 * for a font menu. A name is first normalised and looked up in the alias table, then handed to a
 * query whose result becomes a path with a face index. Two builds share that path: one asks
 * fontconfig through a single configuration kept for the whole process, the other, for the
 * browser, searches a fixed table of packed faces. Japanese coverage is checked on the fontconfig
 * answers for names, and FreeType is opened only to measure whether a face is fixed-pitch.
 */
#include "text/font_match.h"

#include "base/cp932.h"
#include "base/utf8.h"
#include "text/font_face.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <system_error>

namespace torvane::text {
namespace {

#ifndef __EMSCRIPTEN__
// These deleters hand each fontconfig object back to its own destroy function, so the early
// returns below release whatever was already created.
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The process's own fontconfig set-up, loaded at first use and released at exit (fontconfig's
// implicit default configuration is never released).
FcConfig* configuration() {
  struct Owner {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Owner() {
      if (config) FcConfigDestroy(config);
    }
  };
  // Built on the first call only. A failed load leaves a null pointer that later calls return
  // again without a retry, so callers check for null.
  static Owner owner;
  return owner.config;
}

#endif

constexpr std::string_view kGothicFamily = "IPAGothic";

// Full-width letters, digits and the ideographic space become ASCII, ASCII is lower-cased and
// spaces are dropped, so the spellings games use for one face compare equal.
std::string normalisedName(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Decodes one UTF-8 character by hand: the lead byte gives the length and the top bits. A byte
    // that fits no lead pattern is taken alone as its own value.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    char32_t c = byte;
    size_t length = 1;
    if ((byte & 0xE0) == 0xC0) length = 2, c = byte & 0x1F;
    else if ((byte & 0xF0) == 0xE0) length = 3, c = byte & 0x0F;
    else if ((byte & 0xF8) == 0xF0) length = 4, c = byte & 0x07;
    // A sequence cut off by the end of the text falls back to its single lead byte, which keeps
    // the loop below from reading past the end.
    if (i + length > utf8.size()) length = 1, c = byte;
    // Each following byte adds six bits: E3 80 80 goes from 0x3 to 0xC0 to 0x3000, the ideographic
    // space dropped below.
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    // The order matters: full-width letters must become ASCII before the lower-casing can see
    // them. Ｍ is 0xFF2D, less 0xFEE0 is 0x4D, 'M', which then becomes 'm'.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    if (c == 0x3000 || c == ' ' || c == '\t') continue;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    base::appendUtf8(out, c);
  }
  return out;
}

// The first name is compared in normalised form; the second is passed on to query() as a family
// name, so it has to be one the installed or bundled faces carry.
struct Alias {
  std::string_view windowsName;
  std::string_view family;
};

// The Windows faces Japanese games name, and the installed IPA face of the same design and
// pitch standing in for each.
constexpr std::array kAliases = {
    Alias{"ＭＳ ゴシック", "IPAGothic"},   Alias{"MS Gothic", "IPAGothic"},
    Alias{"ＭＳ 明朝", "IPAMincho"},       Alias{"MS Mincho", "IPAMincho"},
    Alias{"ＭＳ Ｐゴシック", "IPAPGothic"}, Alias{"MS PGothic", "IPAPGothic"},
    Alias{"ＭＳ Ｐ明朝", "IPAPMincho"},     Alias{"MS PMincho", "IPAPMincho"},
    Alias{"ＭＳ ＵＩ Gothic", "IPAPGothic"}, Alias{"MS UI Gothic", "IPAPGothic"},
    Alias{"メイリオ", "IPAPGothic"},        Alias{"Meiryo", "IPAPGothic"},
    Alias{"Meiryo UI", "IPAPGothic"},      Alias{"游ゴシック", "IPAPGothic"},
    Alias{"Yu Gothic", "IPAPGothic"},      Alias{"游明朝", "IPAPMincho"},
    Alias{"Yu Mincho", "IPAPMincho"},      Alias{"ＨＧゴシックＢ", "IPAGothic"},
    Alias{"ＨＧ明朝Ｂ", "IPAMincho"},
};

#ifndef __EMSCRIPTEN__
// fontconfig wants a terminated string, which a string_view does not promise. The pointer refers
// to `storage`, so the caller keeps that alive and unchanged until the call using it is done.
const FcChar8* fcText(std::string_view text, std::string& storage) {
  storage.assign(text);
  return reinterpret_cast<const FcChar8*>(storage.c_str());
}

bool coversJapanese(FcPattern* font) {
  FcCharSet* characters = nullptr;
  // The character set still belongs to the pattern and is not freed here.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) return false;
  for (char32_t c : U"あア漢字") {
    // The literal's terminating zero is part of the range and is no character to look for.
    if (c == 0) break;
    if (!FcCharSetHasChar(characters, c)) return false;
  }
  return true;
}

bool hasFamily(FcPattern* font, std::string_view family) {
  const std::string wanted = normalisedName(family);
  FcChar8* name = nullptr;
  // A face can list several family names, such as one per language, so each is compared until the
  // index runs out.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (normalisedName(reinterpret_cast<const char*>(name)) == wanted) return true;
  return false;
}

std::optional<FontFile> fileOf(FcPattern* font) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) return std::nullopt;
  FontFile file;
  std::error_code error;
  // Resolving links gives one file one path, which the comparison of FontFile values by path and
  // index relies on.
  file.path = std::filesystem::weakly_canonical(reinterpret_cast<const char*>(path), error);
  if (error || !std::filesystem::is_regular_file(file.path, error)) return std::nullopt;
  // The result is not checked: without an index in the pattern the field stays 0, the first face
  // in the file.
  FcPatternGetInteger(font, FC_INDEX, 0, &file.index);
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) file.family = reinterpret_cast<const char*>(family);
  return file;
}

// fontconfig's best Japanese face for a family; `exact`: only a face of that very family.
std::optional<FontFile> query(std::string_view family, bool exact) {
  std::string storage;
  FcConfig* config = configuration();
  Pattern pattern(FcPatternCreate());
  if (!config || !pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, fcText(family, storage));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  // FcFontMatch expects both substitutions to have been made on the pattern, the configuration's
  // rules first and the defaults after.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern font(FcFontMatch(config, pattern.get(), &result));
  if (!font || result != FcResultMatch || !coversJapanese(font.get())) return std::nullopt;
  // FcFontMatch answers with the nearest font even when the family is not installed, so an exact
  // query has to compare the names itself.
  if (exact && !hasFamily(font.get(), family)) return std::nullopt;
  return fileOf(font.get());
}
#else
// A browser tab has no fontconfig: the faces packed with the page, where Debian puts them, are the list.
struct BundledFace {
  std::string_view family;
  std::string_view japaneseName;  // UTF-8
  std::string_view file;
};
// The first entry must stay the Gothic face, as inexact queries fall back to the front of this
// table.
constexpr std::array kBundledFaces = {
    BundledFace{"IPAGothic", "IPAゴシック", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"},
    BundledFace{"IPAPGothic", "IPAPゴシック", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"},
    BundledFace{"IPAMincho", "IPA明朝", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"},
    BundledFace{"IPAPMincho", "IPAP明朝", "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf"},
};

std::optional<FontFile> bundledFile(const BundledFace& face) {
  std::error_code error;
  // A face missing from the packed files gives no result instead of a path that cannot be opened.
  if (!std::filesystem::is_regular_file(face.file, error)) return std::nullopt;
  return FontFile{std::filesystem::path(face.file), 0, std::string(face.family)};
}

// The bundled face of that family; `exact` false: the Gothic face for any other name.
std::optional<FontFile> query(std::string_view family, bool exact) {
  const std::string wanted = normalisedName(family);
  for (const BundledFace& face : kBundledFaces)
    if (normalisedName(face.family) == wanted || normalisedName(face.japaneseName) == wanted) return bundledFile(face);
  return exact ? std::nullopt : bundledFile(kBundledFaces.front());
}
#endif

#ifndef __EMSCRIPTEN__
// Finishes a pattern the caller has begun, changing it in place. The match is only the closest
// one, so the answer is dropped unless its character set really holds `required`.
std::optional<FontFile> matchPattern(FcPattern* pattern, char32_t required) {
  FcConfig* config = configuration();
  if (!config) return std::nullopt;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  Pattern font(FcFontMatch(config, pattern, &result));
  if (!font || result != FcResultMatch) return std::nullopt;
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(font.get(), FC_CHARSET, 0, &characters) != FcResultMatch ||
      !FcCharSetHasChar(characters, required))
    return std::nullopt;
  return fileOf(font.get());
}

#endif

}  // namespace

#ifndef __EMSCRIPTEN__
std::optional<FontFile> matchFaceForCharacter(char32_t character, std::string_view language) {
  Pattern pattern(FcPatternCreate());
  std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> wanted(FcCharSetCreate(), &FcCharSetDestroy);
  if (!pattern || !wanted) return std::nullopt;
  // The pattern keeps its own reference to the set, so `wanted` can be released on return.
  FcCharSetAddChar(wanted.get(), character);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  std::string storage;
  if (!language.empty()) FcPatternAddString(pattern.get(), FC_LANG, fcText(language, storage));
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  return matchPattern(pattern.get(), character);
}

std::optional<FontFile> matchLanguageFace(std::string_view language) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  std::string storage;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  if (!language.empty()) FcPatternAddString(pattern.get(), FC_LANG, fcText(language, storage));
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  // Only the letter 'a' is demanded of the result; the language steers the choice but is not
  // verified.
  return matchPattern(pattern.get(), U'a');
}
#else
// A page has only the bundled faces: no other face stands in for the characters they lack.
std::optional<FontFile> matchFaceForCharacter(char32_t, std::string_view) { return std::nullopt; }
std::optional<FontFile> matchLanguageFace(std::string_view) { return std::nullopt; }
#endif

// The returned view points into the constant table, so it stays valid after the call. An empty
// name equals no entry and gives an empty view.
std::string_view windowsFaceAlias(std::string_view faceName) {
  const std::string wanted = normalisedName(faceName);
  for (const Alias& alias : kAliases)
    if (normalisedName(alias.windowsName) == wanted) return alias.family;
  return {};
}

// Tries ever looser answers: the alias or the name itself, then the Gothic family, then whatever
// Japanese face the query gives for "monospace". "MS ゴシック" normalises to "msゴシック", matches the
// first alias and is queried as IPAGothic.
std::optional<FontFile> matchFace(std::string_view faceName) {
  std::string_view alias = windowsFaceAlias(faceName);
  std::string_view family = alias.empty() ? faceName : alias;
  if (!family.empty())
    if (auto file = query(family, true)) return file;
  if (auto file = query(kGothicFamily, true)) return file;
  return query("monospace", false);
}

bool isFixedPitchFace(const FontFile& file) {
  // Declared before the face so that it is destroyed after it: a face has to be closed while its
  // library still exists.
  FreeTypeLibrary library;
  auto face = FontFace::open(library.handle(), file);
  return face && face->isFixedPitch();
}

#ifndef __EMSCRIPTEN__
std::vector<std::string> enumerateFonts() {
  FcConfig* config = configuration();
  Pattern pattern(FcPatternCreate());
  // FcFontList fills in only the properties named here, so whatever coversJapanese(), fileOf() and
  // the loop below read from a font must be in this list.
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_OUTLINE, FC_CHARSET, nullptr));
  if (!config || !pattern || !objects) return {};
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
  if (!fonts) return {};

  FreeTypeLibrary library;
  std::set<std::string> names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    if (!coversJapanese(font)) continue;
    auto file = fileOf(font);
    if (!file) continue;
    auto face = FontFace::open(library.handle(), *file);
    // Pitch is judged from measured advances, which means opening each candidate file; one that
    // FreeType cannot open is left out.
    if (!face || !face->isFixedPitch()) continue;
    // The Japanese name where there is one and Shift-JIS can spell it, else the first.
    std::string chosen;
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
      std::string utf8 = reinterpret_cast<const char*>(family);
      std::string sjis = base::utf8ToScript(utf8);
      // A name is usable only if converting it to the script's encoding and back gives the same
      // text, so one with unmappable characters is passed over, as are empty names and the "@"
      // ones.
      if (utf8.empty() || utf8[0] == '@' || base::scriptToUtf8(sjis) != utf8) continue;
      FcChar8* language = nullptr;
      bool japanese = FcPatternGetString(font, FC_FAMILYLANG, k, &language) == FcResultMatch &&
                      std::string_view(reinterpret_cast<const char*>(language)) == "ja";
      // The first usable name is kept provisionally and replaced by a Japanese one found later,
      // which also ends the search.
      if (chosen.empty() || japanese) chosen = sjis;
      if (japanese) break;
    }
    // The set sorts the names by their bytes and merges files that share a family name.
    if (!chosen.empty()) names.insert(chosen);
  }
  return {names.begin(), names.end()};
}
#else
std::vector<std::string> enumerateFonts() {
  std::set<std::string> names;
  for (const BundledFace& face : kBundledFaces) {
    std::optional<FontFile> file = bundledFile(face);
    // A packed face that is missing or proportional is left out of the menu.
    if (file && isFixedPitchFace(*file)) names.insert(base::utf8ToSjis(std::string(face.japaneseName)));
  }
  return {names.begin(), names.end()};
}
#endif

}  // namespace torvane::text
