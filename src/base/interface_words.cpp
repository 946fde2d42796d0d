/*
 * Translates the engine's Japanese words and error messages to English through two constant
 * tables, steered by one language setting for the whole process. A Japanese interface gets its
 * words back unchanged and no extra error line. In an English one, words are looked up by exact
 * match and fall back to the Japanese, while error messages are matched by how they begin, with a
 * separate case for unknown commands and a general sentence for the rest.
 */
#include "base/interface_words.h"

#include "base/text_encoding.h"

#include <array>
#include <span>
#include <utility>

namespace torvane::base {
namespace {

// Stays Japanese until setInterfaceLanguage is called. The functions read it at each call, so text
// fetched earlier keeps its old language.
InterfaceLanguage currentLanguage = InterfaceLanguage::Japanese;

using Pair = std::pair<std::string_view, std::string_view>;

// Keys match byte for byte, so full-width and ASCII spellings are different keys, and "クイックロード"
// needs an entry besides "クイックロード (F9)". A caption changed elsewhere must be changed here too, or
// it shows in Japanese.
constexpr std::array kWords = {
    // The menu bar.
    Pair{"画面", "Screen"}, Pair{"フルスクリーン", "Full screen"}, Pair{"ウィンドウ", "Window"},
    Pair{"フォント", "Font"}, Pair{"デフォルト", "Default"}, Pair{"表示形式", "Display"},
    Pair{"一ページごと", "A page at a time"}, Pair{"文字速度", "Text speed"}, Pair{"低速", "Slow"},
    Pair{"普通", "Normal"}, Pair{"高速", "Fast"}, Pair{"ボリューム", "Volume"}, Pair{"オン", "On"},
    Pair{"オフ", "Off"}, Pair{"非アクティブ時は消音", "Mute when in the background"},
    Pair{"選択肢まで進む", "Skip to the next choice"}, Pair{"オートモード", "Auto mode"},
    Pair{"演奏ドライブ選択", "Choose the CD drive"}, Pair{"CD-DA再生", "Play CD audio"},
    Pair{"バージョン情報", "About"}, Pair{"終了", "Quit"}, Pair{"プレイ", "Play"},
    Pair{"一つ前に戻る (Backspace)", "Step back (Backspace)"}, Pair{"クイックセーブ (F5)", "Quick save (F5)"},
    Pair{"クイックロード (F9)", "Quick load (F9)"}, Pair{"前回の続きから", "Resume the last session"},
    // The settings dialogs.
    Pair{"速い", "Fast"}, Pair{"遅い", "Slow"}, Pair{"ＣＤドライブ選択", "Choose the CD drive"},
    Pair{"ボリュームの設定", "Volume settings"}, Pair{"ボイス", "Voices"}, Pair{"効果音", "Sound effects"},
    Pair{"ＢＧＭ", "Music"}, Pair{"文字表示設定", "Text display"}, Pair{"表示速度", "Text speed"},
    Pair{"オートモード速度設定", "Auto mode speed"}, Pair{"オートモード速度", "Auto mode speed"},
    Pair{"セーブメニュー", "Save"}, Pair{"ロードメニュー", "Load"}, Pair{"セーブ", "Save"}, Pair{"ロード", "Load"},
    // The engine's questions.
    Pair{"終了しますか？", "Quit the game?"}, Pair{"終了確認", "Quit"}, Pair{"リセットしますか？", "Restart the game?"},
    Pair{"リセット確認", "Restart"}, Pair{"リセットします。よろしいですか？", "Restart the game?"},
    Pair{"終了します。よろしいですか？", "Quit the game?"},
    Pair{"タイトルに戻ります。よろしいですか？", "Return to the title?"}, Pair{"タイトルに戻る", "Title"},
    Pair{"にセーブします。よろしいですか？", "Save here?"}, Pair{"をロードします。よろしいですか？", "Load this?"},
    Pair{"クイックセーブしました", "Quick saved"}, Pair{"クイックロードしますか？", "Load the quick save?"},
    Pair{"クイックロード", "Quick load"}, Pair{"前回の続きから再開しますか？", "Resume the last session?"},
    Pair{"前回の続き", "Resume"},
    Pair{"はい", "Yes"}, Pair{"いいえ", "No"}, Pair{"キャンセル", "Cancel"},
    // The slot screen.
    Pair{"＜セーブ＞", "< Save >"}, Pair{"＜ロード＞", "< Load >"}, Pair{"しおり", "Slot"},
    Pair{"－－－－－－－－－－－－", "------------"},
};

// Each key is the beginning of a message. None is the beginning of another now; a new key that is
// must stand after the longer one, since the first match is taken.
constexpr std::array kErrors = {
    Pair{"ファイルの終端に達しました。", "The end of the script was reached."},
    Pair{"文字がウィンドウからはみ出ました", "Text runs outside the window."},
    Pair{"文字が枠をはみ出してしまいました。", "Text runs past the last line of the window."},
    Pair{"スクリプトにUTF-8ではない文字があります。", "The script holds bytes that are not UTF-8."},
    Pair{"文字列中に改行が有ります。", "A string is not closed on its line."},
    Pair{"式が間違っています", "The expression is wrong."},
    Pair{"０で除算しました。", "Division by zero."},
    Pair{"*defineブロックには、表示文はおけません。", "The *define block cannot hold text to display."},
    Pair{"textmodeが非表示設定なのに文字を書こうとしました。", "Text was written while textmode hides it."},
};

// An empty result means the word was not found, so no entry may have an empty translation.
std::string_view lookUp(std::string_view japanese, std::span<const Pair> table) {
  for (const Pair& pair : table)
    if (pair.first == japanese) return pair.second;
  return {};
}

}  // namespace

InterfaceLanguage interfaceLanguage() { return currentLanguage; }

void setInterfaceLanguage(InterfaceLanguage language) { currentLanguage = language; }

std::string_view interfaceWord(std::string_view japanese) {
  if (currentLanguage == InterfaceLanguage::Japanese) return japanese;
  const std::string_view english = lookUp(japanese, kWords);
  // The fallback is a view of the caller's own text, so the result must not outlive the argument.
  return english.empty() ? japanese : english;
}

std::string interfaceText(std::string_view japanese) { return utf8ToScript(interfaceWord(japanese)); }

std::string englishErrorLine(std::string_view japaneseMessage) {
  if (currentLanguage == InterfaceLanguage::Japanese) return {};
  // Messages that carry a detail after a colon or a quoted name keep it as it is.
  for (const Pair& pair : kErrors)
    if (japaneseMessage.starts_with(pair.first)) return std::string(pair.second);
  constexpr std::string_view kUnknownCommand = "不正な命令\"";
  if (japaneseMessage.starts_with(kUnknownCommand)) {
    std::string_view name = japaneseMessage.substr(kUnknownCommand.size());
    // A message that begins 不正な命令"foo" gives Unknown command "foo". Without a closing quote, find
    // returns npos and the rest of the message is taken as the name.
    return "Unknown command \"" + std::string(name.substr(0, name.find('"'))) + "\".";
  }
  return "Script error (the message above says which).";
}

}  // namespace torvane::base
