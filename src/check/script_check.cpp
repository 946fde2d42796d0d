/*
 * Checks a game's script without running it and prints what it finds in script order. The text is
 * first scanned for labels, which divide it into blocks, then walked statement by statement to
 * record commands, label references, file names and text lines. The later checks work from these
 * records, and much of what depends on values known at run time is reported as a warning or left
 * out. checkGame loads the script, runs the checks, turns offsets into file and line, and returns
 * 1 if there was an error.
 */
#include "check/script_check.h"

#include "check/save_point_flow.h"

#include "archive/archive_set.h"
#include "base/cp932.h"
#include "base/utf8.h"
#include "base/game_files.h"
#include "graphics/image_tag.h"
#include "plugin/library_cache.h"
#include "script/command_index.h"
#include "script/command_table.h"
#include "script/error.h"
#include "script/error_report.h"
#include "script/executor.h"
#include "script/lexer.h"
#include "script/loader.h"
#include "sound/voice_shortcuts.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <span>
#include <unordered_set>

namespace torvane::check {

using script::CommandRow;
using script::FileKind;
using script::isBlank;
using script::ScriptState;

namespace {

using script::kMaxNesting;
using script::kMaxNumberDigits;

// What a display line holds; the rest of a longer line is not shown.
constexpr int kDisplayTextBytes = script::kDisplayLineCapacity - 2;

unsigned char lower(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }
bool isTokenStart(unsigned char byte) { return (lower(byte) >= 'a' && lower(byte) <= 'z') || byte == '_'; }
bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool isTokenByte(unsigned char byte) { return isTokenStart(byte) || isDigit(byte); }
bool endsStatement(unsigned char byte) { return byte == 0 || byte == '\n' || byte == ':' || byte == ';'; }

bool isDefinitionOnly(const std::string& name) {
  const CommandRow* row = script::findBuiltInCommand(name);
  return row && row->facts.definitionOnly;
}

// Commands whose first argument is the label they go to; a string or variable there is computed.
bool takesLabelFirst(const std::string& name) { return name == "goto" || name == "gosub"; }

// How sure a missing label is a fault.
enum class Reference {
  Jump,          // a command goes to it
  AfterComputed, // it follows a text from a variable, which may leave its choice out
  Query,         // a condition asks whether it was reached
  Existence,     // labelexist asks whether it exists
};

// One '*name' met in an argument or a condition. The list grows in script order, which the binary
// search in flowStatementAt needs.
struct LabelReference {
  int offset;
  std::string name;
  std::string command;  // a user command's argument may be taken as a text by getparam
  Reference kind;
};

struct ResourceName {
  int offset;  // of the opening quote
  std::string text;  // Shift-JIS, as written
  FileKind kind;
};

// forcedBuiltIn marks a command written with a leading '_', which means the built-in even where
// defsub gives the same name to a user command.
struct CommandUse {
  int offset;
  std::string name;  // lower case, without a leading '_'
  bool forcedBuiltIn;
};

// Gathers the records and the findings of one script. A Checker is good for one run: the lists are
// filled as it goes and the findings are moved out at the end.
class Checker {
 public:
  Checker(const ScriptState& script, const base::GameFiles& files) : script_(script), files_(files) {}

  // collectLabels must come before walkStatements, which files each command under the block of its
  // label, and the walk must be over before the checks, since a defsub may stand after the first
  // use of its command.
  std::vector<Finding> run() {
    checkEncoding();
    collectLabels();
    walkStatements();
    checkCommands();
    checkLabelReferences();
    checkPhases();
    checkLoops();
    checkResources();
    checkSavePoints();
    // Findings arrive check by check. The sort puts them in script order, and its stability keeps
    // the order of the checks at equal offsets.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return std::move(findings_);
  }

 private:
  unsigned char at(int offset) const { return script_.at(offset); }
  int length() const { return script_.length(); }

  void report(int offset, Severity severity, std::string message, std::optional<int> otherOffset = std::nullopt) {
    findings_.push_back({offset, severity, std::move(message), otherOffset});
  }

  // Has no length test, so it needs at() to return something other than a blank at the end of the
  // script. tokenEnd needs the same for token bytes.
  int skipBlanks(int pos) const {
    while (isBlank(at(pos))) ++pos;
    return pos;
  }
  int lineEnd(int pos) const {
    while (pos < length() && at(pos) != '\n') ++pos;
    return pos;
  }
  int tokenEnd(int pos) const {
    if (!isTokenStart(at(pos))) return pos;
    while (isTokenByte(at(pos))) ++pos;
    return pos;
  }
  std::string token(int from, int to) const {
    std::string name = script_.buffer.substr(from, to - from);
    for (char& byte : name) byte = static_cast<char>(lower(static_cast<unsigned char>(byte)));
    return name;
  }
  // The block a position belongs to: 0 before the first label, else 1 + the label's index.
  size_t blockOf(int offset) const {
    // With labels at 10 and 50, offset 5 gives 0, offsets 10 to 49 give 1 and 50 gives 2; a
    // label's own offset belongs to its block.
    return std::upper_bound(labelOffsets_.begin(), labelOffsets_.end(), offset) - labelOffsets_.begin();
  }

  // One finding a line at most: a file in another encoding would bury everything else.
  void checkEncoding() {
    if (base::scriptIsUtf8()) return checkUtf8();
    for (int pos = 0; pos < length();) {
      const unsigned char lead = at(pos);
      const bool pair = base::isSjisLeadByte(lead) && pos + 1 < length();
      const bool undecodable = (base::isSjisLeadByte(lead) && !pair) ||
                               base::sjisCodePoint(lead, pair ? at(pos + 1) : 0) == U'\uFFFD';
      if (lead != 0 && !undecodable) {
        pos += pair ? 2 : 1;
        continue;
      }
      report(pos, Severity::Error,
             lead == 0 ? "NUL byte in the script" : "bytes that are not Shift-JIS" + hexBytes(pos, pair ? 2 : 1));
      pos = lineEnd(pos) + 1;
    }
  }
  void checkUtf8() {
    const std::string_view text(script_.buffer.data(), static_cast<size_t>(length()));
    for (int pos = 0; pos < length();) {
      const unsigned char lead = at(pos);
      const base::Utf8Character character = base::decodeUtf8(text, static_cast<size_t>(pos));
      if (lead != 0 && character.length != 0) {
        pos += static_cast<int>(character.length);
        continue;
      }
      report(pos, Severity::Error, lead == 0 ? "NUL byte in the script" : "bytes that are not UTF-8" + hexBytes(pos, 1));
      pos = lineEnd(pos) + 1;
    }
  }

  // Two bytes 0x81 and 0x20 give " (81 20)", with the leading space that separates it from the
  // message.
  std::string hexBytes(int pos, int count) const {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += i == 0 ? " (" : " ";
      text += kDigits[at(pos + i) >> 4];
      text += kDigits[at(pos + i) & 15];
    }
    return text + ")";
  }

  // Where the interpreter's label scan finds them: a '*' first on a line.
  void collectLabels() {
    // Makes sure that going over the limit is reported once, at the first label too many.
    int tooManyLabels = 0;
    for (int pos = 0; pos < length();) {
      pos = skipBlanks(pos);
      if (at(pos) == '\n') {
        ++pos;
        continue;
      }
      if (at(pos) == '*') {
        const int end = tokenEnd(pos + 1);
        std::string name = token(pos + 1, end);
        // emplace leaves an earlier entry alone, so the first definition stays the target; a
        // repeated label gets an error and starts no block of its own.
        if (!labels_.emplace(name, pos).second)
          report(pos, Severity::Error, "label *" + base::scriptToUtf8(name) + " is defined twice");
        else if (labelOffsets_.size() < script::kMaxLabels)
          labelOffsets_.push_back(pos);
        else if (!tooManyLabels++)
          report(pos, Severity::Error, "more than " + std::to_string(script::kMaxLabels) + " labels");
      }
      pos = lineEnd(pos) + 1;
    }
    // One more than the labels, for the statements before the first one.
    blocks_.resize(labelOffsets_.size() + 1);
  }

  // What one stretch from a label to the next contributes: where it can lead, for the *define
  // phase, and whether a for in it has a next.
  struct Block {
    std::vector<std::string> targets;  // literal labels its statements go to or call
    std::vector<std::string> commandNames;  // a user command among them runs its label
    // A goto or gosub whose target is known only at run time; it turns phase errors into warnings.
    bool computedTarget = false;
    bool startsGame = false;
    std::optional<int> firstFor;
    bool hasNext = false;
  };

  // Every branch moves at least one byte on. Positions are recorded as the walk meets them, so
  // commands_, references_ and displays_ end up in ascending order without a sort.
  void walkStatements() {
    for (int pos = 0; pos < length();) {
      const unsigned char byte = at(pos);
      if (byte == ' ' || byte == '\t' || byte == '\n' || byte == ':' || byte == '~' || byte == 0) {
        ++pos;
      } else if (byte == ';') {
        pos = lineEnd(pos);
      } else if (byte == '*') {
        // Passes over the label's name alone; whatever follows it on the line is walked as a
        // statement.
        pos = tokenEnd(pos + 1);
      } else if (isTokenStart(byte)) {
        pos = commandStatement(pos);
      } else {
        displays_.push_back(pos);
        // A text line runs to its newline, so a ':' or ';' within it does not start another
        // statement.
        const int end = lineEnd(pos);
        if (end - pos > kDisplayTextBytes)
          report(pos, Severity::Warning,
                 "text line of more than " + std::to_string(kDisplayTextBytes) + " bytes is cut");
        pos = end;
      }
    }
  }

  // Records one command and returns where the walk goes on. Names are just noted here; whether one
  // is a user command can be told after the whole walk.
  int commandStatement(int start) {
    const int nameEnd = tokenEnd(start);
    std::string name = token(start, nameEnd);
    const bool forced = name[0] == '_';
    if (forced) name.erase(0, 1);
    commands_.push_back({start, name, forced});
    Block& block = blocks_[blockOf(start)];
    if (!forced) block.commandNames.push_back(name);
    int pos = skipBlanks(nameEnd);
    // The end of the condition is the start of the command it guards, so "if %a=1 goto *x" is
    // walked as an if and then a goto.
    if (name == "if" || name == "notif") {
      std::optional<int> end = skipCondition(pos);
      if (!end) {
        report(start, Severity::Warning, "the condition of " + name + " could not be read");
        // Without the end of the condition the rest of the line cannot be split into commands, so
        // it is passed over.
        return lineEnd(start);
      }
      return *end;
    }
    if (name == "game") block.startsGame = true;
    if (name == "for" && !block.firstFor) block.firstFor = start;
    if (name == "next") block.hasNext = true;
    if (name == "defsub") userCommands_.emplace(token(pos, tokenEnd(pos)), pos);
    // The whole text after the command is searched, so a '~' in a comment counts too; the error is
    // given when there is none at all.
    if (name == "jumpf" && script_.buffer.find('~', nameEnd) == std::string::npos)
      report(start, Severity::Error, "jumpf finds no ~ after it");
    if (name == "jumpb" && script_.buffer.rfind('~', start) == std::string::npos)
      report(start, Severity::Error, "jumpb finds no ~ before it");
    if (takesLabelFirst(name) && at(pos) != '*') block.computedTarget = true;
    return scanArguments(pos, block, name);
  }

  // Walks the arguments to the end of the statement without evaluating them, keeping the index of
  // the current argument and whether its first byte is still to come.
  int scanArguments(int pos, Block& block, const std::string& command) {
    // A '*' is a label only as the first thing in an argument; after an operand, as in %a*2, it is
    // a multiplication.
    bool argumentStart = true;
    bool argumentComputed = false;
    bool previousComputed = false;
    int argument = 0;
    const CommandRow* row = script::findBuiltInCommand(command);
    const script::FileArgument resource = row ? row->facts.file : script::FileArgument{};
    while (pos < length() && !endsStatement(at(pos))) {
      const unsigned char byte = at(pos);
      if (isBlank(byte)) {
        ++pos;
      } else if (byte == '"') {
        const int end = skipLiteral(pos);
        if (argumentStart && argument == resource.index && at(end - 1) == '"')
          resources_.push_back({pos, script_.buffer.substr(pos + 1, end - pos - 2), resource.kind});
        pos = end;
        argumentStart = false;
      } else if (byte == ',') {
        ++argument;
        // In "select $a,*one" the first argument starts with '$', so at the comma this becomes
        // true and *one is recorded as AfterComputed.
        previousComputed = argumentComputed;
        argumentComputed = false;
        argumentStart = true;
        ++pos;
      } else if (byte == '[') {
        pos = skipBlanks(pos + 1);
        // A label in brackets is a query about it, not a jump, so its absence is a warning at
        // most.
        if (at(pos) == '*') pos = labelReference(pos, block, command, Reference::Query);
      } else if (byte == '*' && argumentStart) {
        const Reference kind = command == "labelexist" ? Reference::Existence
                               : previousComputed      ? Reference::AfterComputed
                                                       : Reference::Jump;
        pos = labelReference(pos, block, command, kind);
        argumentStart = false;
      } else if (byte == '$' && argumentStart) {
        argumentComputed = true;
        argumentStart = false;
        ++pos;
      } else if (isDigit(byte)) {
        pos = skipDigits(pos);
        argumentStart = false;
      } else if (isTokenStart(byte)) {
        pos = tokenEnd(pos);
        argumentStart = false;
      } else {
        // Steps over whole characters: the second byte of a Shift-JIS pair can be 0x5B, which
        // would otherwise be read as '['.
        pos += static_cast<int>(base::characterLength(script_.buffer, static_cast<size_t>(pos)));
        argumentStart = false;
      }
    }
    return pos;
  }

  int labelReference(int star, Block& block, const std::string& command, Reference kind) {
    const int end = tokenEnd(star + 1);
    std::string name = token(star + 1, end);
    references_.push_back({star, name, command, kind});
    // Every kind of reference counts as a target, queries too, so the blocks counted into the
    // *define phase are more rather than fewer.
    block.targets.push_back(std::move(name));
    return end;
  }

  // A string literal ends on its line; the reader refuses one that runs into a newline.
  int skipLiteral(int quote) {
    int pos = quote + 1;
    while (pos < length() && at(pos) != '"' && at(pos) != '\n')
      pos += static_cast<int>(base::characterLength(script_.buffer, static_cast<size_t>(pos)));
    if (at(pos) == '"') return pos + 1;
    report(quote, Severity::Error, "string not closed on its line");
    return pos;
  }

  int skipDigits(int pos) {
    const int start = pos;
    while (isDigit(at(pos))) ++pos;
    if (pos - start > kMaxNumberDigits)
      report(start, Severity::Error, "number of more than " + std::to_string(kMaxNumberDigits) + " digits");
    return pos;
  }

  // The readers of if and notif, mirrored: they give the end of what they read, or nothing
  // where the interpreter would refuse it.
  std::optional<int> skipNumberTerm(int pos) {
    // Counts this call for as long as it runs. A chain such as %%%%1 recurses once for each sign,
    // and past the limit it counts as unreadable.
    const Nesting nesting(depth_);
    if (nesting.tooDeep()) return std::nullopt;
    pos = skipBlanks(pos);
    const unsigned char byte = at(pos);
    // An array element: "?3[%i][2]" reads the term 3, then one bracketed expression a turn until
    // no '[' follows.
    if (byte == '?') {
      std::optional<int> end = skipNumberTerm(pos + 1);
      while (end && at(skipBlanks(*end)) == '[') {
        end = skipExpression(skipBlanks(*end) + 1);
        if (!end || at(skipBlanks(*end)) != ']') return std::nullopt;
        end = skipBlanks(*end) + 1;
      }
      return end;
    }
    if (byte == '%') return skipNumberTerm(pos + 1);
    if (byte == '+' || byte == '-') return skipDigits(pos + 1);
    if (isDigit(byte)) return skipDigits(pos);
    if (isTokenStart(byte)) return tokenEnd(pos);
    return std::nullopt;
  }

  // Operands and operators must alternate; an operand straight after another ends the expression.
  // In "1 goto *x" the g comes after the operand 1, so the end returned is the position of the g.
  std::optional<int> skipExpression(int pos) {
    const Nesting nesting(depth_);
    if (nesting.tooDeep()) return std::nullopt;
    bool haveOperand = false;
    int depth = 0;
    for (;;) {
      pos = skipBlanks(pos);
      const unsigned char byte = at(pos);
      // mod is an operator only with a blank or newline behind it, so a name such as model stays
      // an operand.
      const bool modOperator = lower(byte) == 'm' && lower(at(pos + 1)) == 'o' && lower(at(pos + 2)) == 'd' &&
                               (isBlank(at(pos + 3)) || at(pos + 3) == '\n');
      if (byte == 0) break;
      if (byte == '(' || byte == ')') {
        // Parentheses are just counted, and the count has to be back at 0 when the expression
        // ends.
        depth += byte == '(' ? 1 : -1;
        ++pos;
      } else if (byte == '+' || byte == '*' || byte == '/' || modOperator) {
        if (!haveOperand) return std::nullopt;
        haveOperand = false;
        pos += modOperator ? 4 : 1;
      } else if (byte == '-') {
        // Unlike the other operators, '-' may come without an operand before it: "%a+-1" is read
        // as '+', a sign and 1.
        haveOperand = false;
        ++pos;
      } else if (haveOperand) {
        break;
      } else {
        std::optional<int> end = skipNumberTerm(pos);
        if (!end) return std::nullopt;
        pos = *end;
        haveOperand = true;
      }
    }
    if (depth != 0) return std::nullopt;
    return pos;
  }

  // Reads one string value: a literal, a '$' variable, a name, or a string in parentheses or a
  // label in square brackets with two further string terms behind it, both of which must be there.
  std::optional<int> skipStringTerm(int pos) {
    const Nesting nesting(depth_);
    if (nesting.tooDeep()) return std::nullopt;
    pos = skipBlanks(pos);
    const unsigned char byte = at(pos);
    if (byte == '(' || byte == '[') {
      std::optional<int> inner = byte == '(' ? skipStringTerm(pos + 1) : skipLabelArgument(pos + 1);
      if (!inner || at(skipBlanks(*inner)) != (byte == '(' ? ')' : ']')) return std::nullopt;
      std::optional<int> shown = skipStringTerm(skipBlanks(*inner) + 1);
      return shown ? skipStringTerm(*shown) : std::nullopt;
    }
    if (byte == '$') return skipNumberTerm(pos + 1);
    if (byte == '"') return skipLiteral(pos);
    if (isTokenStart(byte)) return tokenEnd(pos);
    return std::nullopt;
  }

  std::optional<int> skipLabelArgument(int pos) {
    pos = skipBlanks(pos);
    if (at(pos) == '*') return labelReference(pos, blocks_[blockOf(pos)], "", Reference::Query);
    if (at(pos) == '"' || at(pos) == '$') return skipStringTerm(pos);
    return std::nullopt;
  }

  std::optional<int> skipComparison(int pos) {
    pos = skipBlanks(pos);
    const unsigned char byte = at(pos);
    const unsigned char next = at(pos + 1);
    // '=' and '==' are both taken, and below '<', '<=' and '<>'. The second byte is looked at
    // first, so no half of an operator is left for the operand.
    if (byte == '=' || byte == '>') return pos + (next == '=' ? 2 : 1);
    if (byte == '!') return pos + (next == '=' ? 2 : 1);
    if (byte == '<') return pos + (next == '=' || next == '>' ? 2 : 1);
    return std::nullopt;
  }

  std::optional<int> skipComparisonOf(int pos, bool strings) {
    std::optional<int> end = strings ? skipStringTerm(pos) : skipExpression(pos);
    if (end) end = skipComparison(*end);
    if (end) end = strings ? skipStringTerm(*end) : skipExpression(*end);
    return end;
  }

  // Reads comparisons and checks joined by '&' or '&&' and returns the start of what follows them.
  std::optional<int> skipCondition(int pos) {
    for (;;) {
      pos = skipBlanks(pos);
      const unsigned char first = at(pos);
      std::optional<int> end;
      // A term with this first letter has to be fchk or lchk; with another word end stays empty
      // and the condition counts as unreadable.
      if (first == 'f' || first == 'l') {
        const int keywordEnd = tokenEnd(pos);
        const std::string keyword = token(pos, keywordEnd);
        if (keyword == "fchk") end = skipStringTerm(keywordEnd);
        if (keyword == "lchk") end = skipLabelArgument(keywordEnd);
      } else {
        end = skipComparisonOf(pos, first == '"' || first == '$');
      }
      if (!end) return std::nullopt;
      pos = skipBlanks(*end);
      if (at(pos) != '&') return pos;
      pos += at(pos + 1) == '&' ? 2 : 1;
    }
  }

  void checkCommands() {
    for (const CommandUse& use : commands_) {
      // A user command hides a built-in of the same name, unless the '_' form asks for the
      // built-in.
      if (!use.forcedBuiltIn && userCommands_.count(use.name)) continue;
      if (script::findBuiltInCommand(use.name) || sound::isVoiceShortcut(use.name)) continue;
      report(use.offset, Severity::Error, "unknown command " + std::string(use.forcedBuiltIn ? "_" : "") + use.name);
    }
    for (const auto& [name, offset] : userCommands_)
      if (!labels_.count(name)) report(offset, Severity::Error, "defsub " + name + " has no label *" + name);
  }

  void checkLabelReferences() {
    for (const LabelReference& reference : references_) {
      if (labels_.count(reference.name) || reference.kind == Reference::Existence) continue;
      const bool sure = reference.kind == Reference::Jump && !userCommands_.count(reference.command);
      report(reference.offset, sure ? Severity::Error : Severity::Warning,
             "label *" + base::scriptToUtf8(reference.name) + " does not exist");
    }
  }

  // The blocks the *define phase may run: from *define on, through what its statements go to
  // or call, up to the game command.
  std::vector<bool> blocksOfDefinePhase(bool& uncertain) const {
    std::vector<bool> reached(blocks_.size(), false);
    // Without a *define label no block is reached, and definition-only commands are reported
    // besides the missing label.
    auto defineLabel = labels_.find("define");
    if (defineLabel == labels_.end()) return reached;
    std::vector<size_t> pending{blockOf(defineLabel->second)};
    auto visit = [&](size_t block) {
      if (block < blocks_.size() && !reached[block]) pending.push_back(block);
    };
    while (!pending.empty()) {
      const size_t block = pending.back();
      pending.pop_back();
      // A block can be pushed several times before it is first taken, so it is tested again here.
      if (reached[block]) continue;
      reached[block] = true;
      // One goto or gosub with a computed target in a reached block is enough: it could lead to
      // blocks not counted, so misplaced commands become warnings.
      uncertain = uncertain || blocks_[block].computedTarget;
      for (const std::string& target : blocks_[block].targets) {
        auto label = labels_.find(target);
        if (label != labels_.end()) visit(blockOf(label->second));
      }
      for (const std::string& name : blocks_[block].commandNames) {
        auto label = userCommands_.count(name) ? labels_.find(name) : labels_.end();
        if (label != labels_.end()) visit(blockOf(label->second));
      }
      // Control is taken to run on into the next block even after a goto, so too many blocks are
      // reached rather than too few. visit drops the index past the last block.
      if (!blocks_[block].startsGame) visit(block + 1);
    }
    return reached;
  }

  void checkPhases() {
    for (const char* required : {"define", "start"})
      if (!labels_.count(required))
        report(0, Severity::Error, std::string("the script has no *") + required + " label");
    bool uncertain = false;
    const std::vector<bool> definePhase = blocksOfDefinePhase(uncertain);
    for (const CommandUse& use : commands_) {
      if ((!use.forcedBuiltIn && userCommands_.count(use.name)) || !isDefinitionOnly(use.name)) continue;
      if (definePhase[blockOf(use.offset)]) continue;
      report(use.offset, uncertain ? Severity::Warning : Severity::Error,
             use.name + " is allowed only in the *define block, before game");
    }
    checkDisplayInDefineBlock();
  }

  // Only the *define block itself up to its game (or a goto out of it) surely runs in the
  // definition phase.
  void checkDisplayInDefineBlock() {
    auto defineLabel = labels_.find("define");
    if (defineLabel == labels_.end()) return;
    const size_t block = blockOf(defineLabel->second);
    // blockOf returns the label's index plus 1, so the same number indexes the next label: with
    // *define at 0 and the next label at 100, block is 1 and end becomes 100.
    int end = block < labelOffsets_.size() ? labelOffsets_[block] : length();
    // Commands are in script order, so the first game or goto pulls end back to itself and later
    // ones fail the test.
    for (const CommandUse& use : commands_)
      if (use.offset > defineLabel->second && use.offset < end && (use.name == "game" || use.name == "goto"))
        end = use.offset;
    for (int display : displays_)
      if (display > defineLabel->second && display < end)
        report(display, Severity::Error, "text to display in the *define block");
  }

  // for and next are matched by presence alone: several loops with one next in the block give no
  // warning, and a block gets one at most.
  void checkLoops() {
    for (const Block& block : blocks_)
      if (block.firstFor && !block.hasNext)
        report(*block.firstFor, Severity::Warning, "for without a next in the same label block");
  }

  // A name the script may also find in archives, or in files it writes itself, is only a
  // warning. Names are looked up in the archive set where its folders are written literally;
  // unpacker archives (`arc`) can hold anything, so a script that registers one is not checked
  // for names at all.
  void checkResources() {
    std::optional<archive::ArchiveSet> archives = archiveSet();
    // With unknown archives a file absent from the folder might still be in one, so nothing is
    // reported.
    if (!archives) return;
    for (const ResourceName& resource : resources_) {
      std::vector<std::string> names;
      if (!resourceFileNames(resource, names)) continue;
      // Libraries load from the game folder only.
      const bool archived = archives->archiveMode && resource.kind != FileKind::Library;
      for (const std::string& name : names)
        if (!name.empty() && !files_.exists(name) && !(archived && archive::findInArchiveSet(files_, *archives, name)))
          report(resource.offset, Severity::Warning, "file " + base::scriptToUtf8(name) + " does not exist");
    }
  }

  void checkSavePoints() {
    std::vector<int> switches;
    std::vector<std::string> cselLabels;
    for (const CommandUse& use : commands_) {
      if (!use.forcedBuiltIn && userCommands_.count(use.name) != 0) continue;
      if (use.name == "csel" || use.name == "saveoff") switches.push_back(use.offset);
      if (use.name == "csel") {
        // There is a result for sure, because commands_ holds a command at this very offset.
        std::optional<FlowStatement> csel = flowStatementAt(use.offset);
        // The labels of every csel go into one list, because which of them a cselgoto belongs to
        // is not known here.
        cselLabels.insert(cselLabels.end(), csel->labels.begin(), csel->labels.end());
      }
    }
    if (switches.empty()) return;
    const StatementAt statementAt = [this](int offset) { return flowStatementAt(offset); };
    for (const SavePointGap& gap : findTextWithSavePointsOff(switches, statementAt, labels_, cselLabels))
      report(gap.switchOffset, Severity::Warning,
             std::string(gap.command) + " switches save points off and no saveon follows before the text at",
             gap.textOffset);
  }

  // The first label, command or text at `offset` or after it; a command with the literal labels
  // it names.
  std::optional<FlowStatement> flowStatementAt(int offset) const {
    using Kind = FlowStatement::Kind;
    // Stands for none; as the largest int it loses in the min below to an offset that exists.
    constexpr int kNone = std::numeric_limits<int>::max();
    auto label = std::lower_bound(labelOffsets_.begin(), labelOffsets_.end(), offset);
    auto display = std::lower_bound(displays_.begin(), displays_.end(), offset);
    auto command = std::lower_bound(commands_.begin(), commands_.end(), offset,
                                    [](const CommandUse& use, int at) { return use.offset < at; });
    const int labelAt = label != labelOffsets_.end() ? *label : kNone;
    const int displayAt = display != displays_.end() ? *display : kNone;
    const int commandAt = command != commands_.end() ? command->offset : kNone;
    const int first = std::min({labelAt, displayAt, commandAt});
    if (first == kNone) return std::nullopt;
    FlowStatement statement;
    statement.offset = first;
    if (first == labelAt) {
      statement.kind = Kind::Label;
    } else if (first == displayAt) {
      statement.kind = Kind::Text;
    } else {
      // A view into commands_, which does not change after the walk, so it stays valid as long as
      // the Checker.
      statement.command = command->name;
      statement.userCommand = !command->forcedBuiltIn && userCommands_.count(command->name) != 0;
      statement.lineEnd = lineEnd(first);
      // The command's references are those between its start and the next command; for an if, the
      // label of the goto behind it belongs to the goto.
      const int nextCommand = std::next(command) != commands_.end() ? std::next(command)->offset : kNone;
      auto reference = std::upper_bound(references_.begin(), references_.end(), first,
                                        [](int at, const LabelReference& named) { return at < named.offset; });
      for (; reference != references_.end() && reference->offset < nextCommand; ++reference)
        if (reference->kind == Reference::Jump || reference->kind == Reference::AfterComputed)
          statement.labels.push_back(reference->name);
    }
    return statement;
  }

  // The archive set the script's definition commands build; nothing when it cannot be known
  // without running the script.
  std::optional<archive::ArchiveSet> archiveSet() const {
    archive::ArchiveSet set;
    std::optional<std::string> folder, secondFolder;
    for (const CommandUse& use : commands_) {
      if (use.name == "arc") return std::nullopt;
      if (use.name == "tva" || use.name == "tv2" || use.name == "tv3") set.archiveMode = 1;
      if (use.name == "tv2") set.oneByteSkip = true;
      if (use.name == "tv3") set.twoByteSkip = true;
      if (use.name == "tvadir" || use.name == "addtvadir") {
        std::optional<std::string> literal = literalArgument(use);
        std::optional<std::string>& known = use.name == "tvadir" ? folder : secondFolder;
        // Two different folders, or one that is not a literal, leave the answer to the run of the
        // script; the same folder given twice is fine.
        if (!literal || (known && *known != *literal)) return std::nullopt;
        known = literal;
      }
    }
    if (folder) {
      set.archiveFolder = *folder;
      if (archive::endsWithSeparator(set.archiveFolder)) set.archiveFolder.pop_back();
    }
    if (secondFolder) set.secondFolder = *secondFolder;
    return set;
  }

  // The command's first argument when it is a string literal.
  std::optional<std::string> literalArgument(const CommandUse& use) const {
    const int quote = skipBlanks(tokenEnd(use.offset));
    if (at(quote) != '"') return std::nullopt;
    // A byte search is enough, since 0x22 is never the second byte of a Shift-JIS pair nor part of
    // a longer UTF-8 sequence.
    const size_t close = script_.buffer.find('"', quote + 1);
    if (close == std::string::npos) return std::nullopt;
    return script_.buffer.substr(quote + 1, close - quote - 1);
  }

  // False for what names no file: a colour, a layer plug-in's sprite (*n), a text sprite, a tag
  // the loader refuses.
  bool resourceFileNames(const ResourceName& resource, std::vector<std::string>& names) {
    if (resource.kind == FileKind::File) {
      names.push_back(resource.text);
      return true;
    }
    if (resource.kind == FileKind::Library) {
      names.push_back(plugin::sharedObjectName(resource.text.substr(0, resource.text.find('/'))));
      return true;
    }
    if (resource.text.empty() || resource.text[0] == '#' || resource.text[0] == '*') return false;
    try {
      const graphics::ImageTag tag = graphics::parseImageTag(resource.text);
      if (tag.stringSprite) return false;
      names.push_back(tag.fileName);
      names.push_back(tag.maskFile);
    } catch (const script::ScriptError& error) {
      report(resource.offset, Severity::Error, base::scriptToUtf8(error.message));
      return false;
    }
    return true;
  }

  // Adds a level for the life of the object, so each early return of the readers gives it back.
  class Nesting {
   public:
    explicit Nesting(int& depth) : depth_(++depth) {}
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    // kMaxNesting levels are allowed and the next one is refused.
    bool tooDeep() const { return depth_ > kMaxNesting; }

   private:
    int& depth_;
  };

  const ScriptState& script_;
  const base::GameFiles& files_;
  int depth_ = 0;
  std::vector<ResourceName> resources_;
  std::vector<Finding> findings_;
  std::unordered_map<std::string, int> labels_;  // name -> offset of its '*'
  // Ascending, for the binary searches in blockOf and flowStatementAt; holds no repeated labels
  // and no more than kMaxLabels.
  std::vector<int> labelOffsets_;
  std::vector<Block> blocks_;
  std::vector<CommandUse> commands_;
  std::vector<LabelReference> references_;
  std::vector<int> displays_;
  std::unordered_map<std::string, int> userCommands_;  // defsub name -> offset of the name
};

std::string plural(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The positions of the second places findings name, which come in any order.
std::vector<std::optional<script::ScriptPosition>> otherPositionsOf(const ScriptState& script,
                                                                    const std::vector<Finding>& findings) {
  // Collects the findings that name a second place, sorts them by it, and uses named[k] to carry
  // each position back to its finding. The others stay empty.
  std::vector<size_t> named;
  for (size_t i = 0; i < findings.size(); ++i)
    if (findings[i].otherOffset) named.push_back(i);
  std::sort(named.begin(), named.end(),
            [&](size_t a, size_t b) { return *findings[a].otherOffset < *findings[b].otherOffset; });
  std::vector<int> offsets;
  for (size_t i : named) offsets.push_back(*findings[i].otherOffset);
  const std::vector<script::ScriptPosition> sorted = script::positionsOf(script, offsets);
  std::vector<std::optional<script::ScriptPosition>> positions(findings.size());
  for (size_t k = 0; k < named.size(); ++k) positions[named[k]] = sorted[k];
  return positions;
}

}  // namespace

std::vector<Finding> checkScript(const ScriptState& script, const base::GameFiles& files) {
  return Checker(script, files).run();
}

int checkGame(const std::filesystem::path& gameFolder, std::ostream& out) {
  base::GameFiles files(gameFolder);
  ScriptState script;
  try {
    // Invalid text is kept so that checkEncoding can report where it is.
    script::loadScriptText(files, script, script::InvalidText::Keep);
  } catch (const script::ScriptError& error) {
    out << "error: " << base::scriptToUtf8(error.message) << "\n1 error, 0 warnings\n";
    return 1;
  }
  const std::vector<Finding> findings = checkScript(script, files);
  std::vector<int> offsets;
  // checkScript returns the findings sorted, so these offsets are in ascending order.
  for (const Finding& finding : findings) offsets.push_back(finding.offset);
  const std::vector<script::ScriptPosition> positions = script::positionsOf(script, offsets);
  const std::vector<std::optional<script::ScriptPosition>> otherPositions = otherPositionsOf(script, findings);
  std::unordered_map<int, std::string> fileNames;
  // Looks each file's name up once. The reference returned stays valid while more names are added,
  // since unordered_map does not move its elements.
  auto fileName = [&](int file) -> const std::string& {
    auto known = fileNames.find(file);
    if (known == fileNames.end()) known = fileNames.emplace(file, script::scriptFileName(script, files, file)).first;
    return known->second;
  };
  int errors = 0;
  for (size_t i = 0; i < findings.size(); ++i) {
    const bool error = findings[i].severity == Severity::Error;
    errors += error ? 1 : 0;
    out << fileName(positions[i].file) << ':' << positions[i].line << ": "
        << (error ? "error: " : "warning: ") << findings[i].message;
    if (const std::optional<script::ScriptPosition>& place = otherPositions[i])
      out << ' ' << fileName(place->file) << ':' << place->line;
    out << '\n';
  }
  out << plural(errors, "error") << ", " << plural(static_cast<int>(findings.size()) - errors, "warning") << '\n';
  // Warnings alone still give 0.
  return errors == 0 ? 0 : 1;
}

}  // namespace torvane::check
