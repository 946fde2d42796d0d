#pragma once
// The engine's own words — the menu bar, the settings dialogs, its questions, the slot screen —
// in the language of the game: Japanese, or English for a game that writes in another language
// (`wordwrap` with any language but "ja"). Error reports keep their Japanese message and add
// an English line for such games.

#include <string>
#include <string_view>

namespace torvane::base {

enum class InterfaceLanguage { Japanese, English };

InterfaceLanguage interfaceLanguage();
void setInterfaceLanguage(InterfaceLanguage language);

// One of the engine's Japanese words (UTF-8) in the interface's language: its English form in
// an English interface where it has one, else the word itself.
std::string_view interfaceWord(std::string_view japanese);
// The same in the script's encoding.
std::string interfaceText(std::string_view japanese);
// The English line an error report adds under a Japanese message (UTF-8), for an English
// interface; empty otherwise.
std::string englishErrorLine(std::string_view japaneseMessage);

}  // namespace torvane::base
