#pragma once
// Which installed face stands for a face name a game gives. Games name Windows faces
// ("ＭＳ ゴシック"); fontconfig alone would match those to a Latin face, so the Windows names
// go through a small alias table first, and every query asks for Japanese coverage.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::text {

struct FontFile {
  std::filesystem::path path;  // with symbolic links resolved
  int index = 0;               // face index inside the file
  std::string family;          // UTF-8

  bool operator==(const FontFile& other) const { return path == other.path && index == other.index; }
};

// The installed family a Windows face name stands for (UTF-8), empty for other names. Full-width
// letters, spaces and case do not matter: "ＭＳ ゴシック", "MS ゴシック" and "ms gothic" are one.
std::string_view windowsFaceAlias(std::string_view faceName);

// The installed face able to show Japanese text for a face name (UTF-8, without the "@" of
// vertical writing). A name nothing answers to gets the Gothic face, as a Japanese system
// gives its standard Gothic for a Shift-JIS font it does not know; nothing when no installed
// face can show Japanese.
std::optional<FontFile> matchFace(std::string_view faceName);

// The installed outline face that holds `character`, preferring faces made for `language`
// (fontconfig's tag, such as "en" or "ru"; empty for no preference).
std::optional<FontFile> matchFaceForCharacter(char32_t character, std::string_view language);
// fontconfig's usual sans-serif face for a language: the text face of a game that writes in it.
std::optional<FontFile> matchLanguageFace(std::string_view language);

// Whether the face's advances make it fixed-pitch: every half-width sample character advances
// half as far as every full-width one. The faces' own fixed-width flags are not set.
bool isFixedPitchFace(const FontFile& file);

// The names (Shift-JIS) of the installed fixed-pitch outline faces that can show Japanese, for
// the font menu: the Japanese family name where the face has one, sorted, each once.
std::vector<std::string> enumerateFonts();

}  // namespace torvane::text
