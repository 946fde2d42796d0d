#include "script/debug_window.h"
#include "script/lexer.h"

#include "base/cp932.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/labels.h"

#include <array>
#include <cstring>
#include <memory>

namespace torvane::script {

using base::sjis;

namespace {

// The errors of the hot readers, kept out of line so that the readers stay small.
[[noreturn, gnu::noinline, gnu::cold]] void lexerError(const char* messageUtf8, const char* titleUtf8) {
  scriptError(sjis(messageUtf8), sjis(titleUtf8));
}
[[noreturn, gnu::noinline, gnu::cold]] void lexerError(const char* messageUtf8, const std::string& detail,
                                                       const char* titleUtf8) {
  // The detail is appended unconverted, so it must already be Shift-JIS, as text taken from the
  // script is.
  scriptError(sjis(messageUtf8) + detail, sjis(titleUtf8));
}

// The readers' working state is kept in thread_local statics, not in the Engine: the nesting
// depth and the deepest level (NestingGuard), the recorder being filled and its steps
// (NumberRecorder), the expression work vectors (scratchForThisDepth) and the reordered steps
// (notePostfix). None of it outlives a statement's reading: each guard gives back what it took,
// a script error unwinding through it included, so one engine never sees another's, and only the
// script thread reads script. Kept here, it stays out of ScriptState, which saves, loads and
// resets would otherwise have to know to leave alone, and the hot readers reach it without an
// engine; the vectors keep their capacity so that reading statement after statement allocates
// nothing.

class NestingGuard {
 public:
  NestingGuard() {
    // Tested before the count goes up, so a refused level is not counted. Level 200 is still
    // allowed and the next one is refused.
    if (depth() >= kMaxNesting) lexerError("式の入れ子が深すぎます。", "エラー");
    if (++depth() > deepest()) deepest() = depth();
  }
  ~NestingGuard() { --depth(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  static int& depth() {
    static thread_local int value = 0;
    return value;
  }
  // The deepest level since a NumberRecorder began: how much nesting its reading needs.
  static int& deepest() {
    static thread_local int value = 0;
    return value;
  }
};

using Code = NumberStep::Code;

// While a term or expression is read to be kept, the readers note here what they read, in the
// order of its evaluation.
class NumberRecorder {
 public:
  // The high-water mark is brought down to the current depth, so that deeper readings made earlier
  // do not count for this one.
  NumberRecorder() : steps(scratch()), startDepth_(NestingGuard::depth()) {
    steps.clear();
    NestingGuard::deepest() = startDepth_;
    active() = this;
  }
  // Clears the pointer outright instead of restoring an earlier recorder, so two must not overlap.
  // readNumberSlowly sees to that by starting one only when none is active.
  ~NumberRecorder() { active() = nullptr; }
  NumberRecorder(const NumberRecorder&) = delete;
  NumberRecorder& operator=(const NumberRecorder&) = delete;

  static NumberRecorder*& active() {
    static thread_local NumberRecorder* recorder = nullptr;
    return recorder;
  }
  // Levels used beyond the starting depth: a recording begun at depth 3 that reached 5 needs 2.
  // The kept number carries this, so that a later use can be held to the same nesting limit.
  int nesting() const { return NestingGuard::deepest() - startDepth_; }

  // Refers to a vector shared by the thread's recordings; the next recorder clears it, so the
  // steps must be used before then.
  std::vector<NumberStep>& steps;

 private:
  // Most statements run once: their first reading should not pay for memory of its own.
  static std::vector<NumberStep>& scratch() {
    static thread_local std::vector<NumberStep> steps;
    return steps;
  }

  int startDepth_;
};

// Does nothing when no recording is under way, so the readers call it unconditionally. Add merely
// fills the operator field of a step that applies none.
void note(Code code, int32_t value) {
  if (NumberRecorder* recorder = NumberRecorder::active()) recorder->steps.push_back({code, Operator::Add, value});
}

// The index the next step will get. Readers take it before an operand to mark where that operand's
// steps begin.
size_t stepsNoted() {
  const NumberRecorder* recorder = NumberRecorder::active();
  return recorder ? recorder->steps.size() : 0;
}

// `%` and the term from `firstStep` on: a variable known by its number, or one whose number
// is read when it runs.
void noteVariable(size_t firstStep) {
  NumberRecorder* recorder = NumberRecorder::active();
  if (!recorder) return;
  std::vector<NumberStep>& steps = recorder->steps;
  // For %5 the sole step, constant 5, is turned into variable 5. For %%5 the inner reading has
  // already left variable 5, so an indirect step follows it.
  if (steps.size() == firstStep + 1 && steps.back().code == Code::Constant) steps.back().code = Code::Variable;
  else steps.push_back({Code::Indirect});
}

unsigned char lower(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }

// What each byte is to the lexer, one table look-up a byte.
enum ByteClass : uint8_t { kBlank = 1, kDigit = 2, kTokenStart = 4, kOperator = 8 };

// Bytes not named here keep class 0, newline and NUL among them, so blank skipping and token
// reading both stop there without a separate end test.
constexpr std::array<uint8_t, 256> makeByteClasses() {
  std::array<uint8_t, 256> classes{};
  classes[' '] = classes['\t'] = kBlank;
  for (int byte = '0'; byte <= '9'; ++byte) classes[byte] = kDigit;
  for (int byte = 'a'; byte <= 'z'; ++byte) classes[byte] = classes[byte - 32] = kTokenStart;
  classes['_'] = kTokenStart;
  // The bytes that carry an expression on after an operand ("mod" is looked at separately).
  for (unsigned char byte : {'(', ')', '+', '-', '*', '/'}) classes[byte] = kOperator;
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClasses = makeByteClasses();

bool isTokenStart(unsigned char byte) { return kByteClasses[byte] & kTokenStart; }
// Digits may continue a name but not begin one.
bool isTokenByte(unsigned char byte) { return kByteClasses[byte] & (kTokenStart | kDigit); }
bool isDigit(unsigned char byte) { return kByteClasses[byte] & kDigit; }

// The text from the ScriptCursor on, NUL-terminated; null when the cursor is outside the buffer.
const unsigned char* textAtCursor(const ScriptState& script) {
  // A cursor equal to the length is allowed and points at the terminating NUL.
  if (script.cursor < 0 || script.cursor > script.length()) return nullptr;
  return reinterpret_cast<const unsigned char*>(script.buffer.c_str()) + script.cursor;
}

// Gives the byte at the cursor after the blanks, or 0 at the end of the text and outside the
// buffer. A newline is no blank, so the cursor stays on its line.
inline unsigned char skipBlanksIn(ScriptState& script) {
  const unsigned char* text = textAtCursor(script);
  if (!text) return 0;
  if (!(kByteClasses[*text] & kBlank)) return *text;
  const unsigned char* at = text + 1;
  while (kByteClasses[*at] & kBlank) ++at;
  script.cursor += static_cast<int>(at - text);
  return *at;
}

[[noreturn]] void expressionError() { scriptError(sjis("式が間違っています"), sjis("エラー")); }

// The message quotes the digits read before the one too many.
[[noreturn, gnu::noinline, gnu::cold]] void numberTooLong(const ScriptState& script, int digits) {
  // Expects the cursor just past the digits it quotes, which is why readNumber moves the cursor
  // before calling.
  lexerError("数字が長すぎます。:", script.buffer.substr(script.cursor - digits, digits), "構文エラー");
}

inline int32_t readNumber(Engine& engine) {
  ScriptState& script = engine.script;
  const unsigned char* text = textAtCursor(script);
  if (!text) return 0;
  // Read through a local pointer: every store to the cursor would otherwise reload the text.
  int length = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') length = 1;
  int64_t value = 0;
  for (int count = 0; isDigit(text[length]); ++count, ++length) {
    if (count == kMaxNumberDigits) {
      script.cursor += length;
      numberTooLong(script, kMaxNumberDigits);
    }
    value = value * 10 + (text[length] - '0');
  }
  script.cursor += length;
  skipBlanksIn(script);
  // Numbers that do not fit 32 bits wrap, as the arithmetic does.
  uint32_t wrapped = static_cast<uint32_t>(static_cast<uint64_t>(value));
  if (negative) wrapped = 0u - wrapped;
  return static_cast<int32_t>(wrapped);
}

// Copies the bytes between the quotes as they are, with no escape sequences. Testing single bytes
// is sound in Shift-JIS, since the second byte of a character is at least 0x40 and cannot be a
// quote or a newline.
std::string readLiteral(Engine& engine) {
  ScriptState& script = engine.script;
  ++script.cursor;  // the opening quote
  std::string text;
  while (script.current() != '"') {
    unsigned char byte = script.current();
    if (byte == '\n') scriptError(sjis("文字列中に改行が有ります。"), sjis("構文エラー"));
    if (byte == 0) scriptError(sjis("文字列が閉じられていません。"), sjis("構文エラー"));
    // Tested before the byte is added, so a literal of exactly kMaxLiteralLength bytes is
    // accepted.
    if (static_cast<int>(text.size()) == kMaxLiteralLength) scriptError(sjis("文字列が長すぎます。:") + text, sjis("構文エラー"));
    text += static_cast<char>(byte);
    ++script.cursor;
  }
  ++script.cursor;
  skipBlanks(engine);
  return text;
}

// ( "file" ) "if shown" "if not": chooses by the file log; both strings are always read.
std::string readFileLogCondition(Engine& engine) {
  ++engine.script.cursor;
  std::string name = readStrTerm(engine);
  if (engine.script.current() != ')')
    scriptError(sjis("ファイル文字列指定は(\"ファイル名\")という形式です。"), sjis("エラー"));
  ++engine.script.cursor;
  // The cursor has to end after both strings whichever one is chosen, so neither may be skipped.
  std::string ifLogged = readStrTerm(engine);
  std::string otherwise = readStrTerm(engine);
  return engine.nameLogs.files.contains(save::normaliseLoggedFileName(name)) ? ifLogged : otherwise;
}

// [ *label ] "if reached" "if not": chooses by the label log.
std::string readLabelLogCondition(Engine& engine) {
  ++engine.script.cursor;
  // The label is not looked up in the label table; only its name is compared with the log.
  std::string label = readLabel(engine);
  skipBlanks(engine);
  if (engine.script.current() != ']') scriptError(sjis("ラベル指定は[*ラベル名]という形式です。"), sjis("エラー"));
  ++engine.script.cursor;
  std::string ifLogged = readStrTerm(engine);
  std::string otherwise = readStrTerm(engine);
  return engine.nameLogs.labels.contains(label) ? ifLogged : otherwise;
}

enum class TokenKind { Number, Add, Subtract, Multiply, Divide, Modulo, Open, Close };
// A piece of an expression. The value counts for numbers alone, and the step range is half-open:
// firstStep 2 and endStep 5 mean steps 2, 3 and 4.
struct ExpressionToken {
  TokenKind kind;
  int32_t value = 0;
  // While recording: where the operand's steps lie (none for the 0 of a unary minus).
  uint32_t firstStep = 0;
  uint32_t endStep = 0;
};

// Whatever is not one of the first four becomes Modulo, so numbers and parentheses must be ruled
// out beforehand. apply does so by an error; notePostfix handles numbers apart, and toPostfix
// emits no parentheses.
Operator operatorOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::Add: return Operator::Add;
    case TokenKind::Subtract: return Operator::Subtract;
    case TokenKind::Multiply: return Operator::Multiply;
    case TokenKind::Divide: return Operator::Divide;
    default: return Operator::Modulo;
  }
}

bool isMultiplicative(TokenKind kind) {
  return kind == TokenKind::Multiply || kind == TokenKind::Divide || kind == TokenKind::Modulo;
}

// A blank or newline must follow, so a name such as mode is not taken for the operator. The first
// test turns most other bytes away with a single comparison.
inline bool atModOperator(const ScriptState& script) {
  int at = script.cursor;
  if (lower(script.at(at)) != 'm') return false;
  return lower(script.at(at)) == 'm' && lower(script.at(at + 1)) == 'o' && lower(script.at(at + 2)) == 'd' &&
         (script.at(at + 3) == ' ' || script.at(at + 3) == '\t' || script.at(at + 3) == '\n');
}

// One parenthesis level of the ordering: its pending multiplicative and additive operators.
struct PendingOperators {
  const ExpressionToken* multiplicative = nullptr;
  const ExpressionToken* additive = nullptr;
};

// Work vectors of one expression, kept per nesting depth so that evaluating statement after
// statement allocates nothing.
struct ExpressionScratch {
  std::vector<ExpressionToken> tokens;
  std::vector<ExpressionToken> postfix;
  std::vector<PendingOperators> levels;
  std::vector<int32_t> stack;
};

ExpressionScratch& scratchForThisDepth() {
  // An expression inside a subscript runs under a deeper guard and so gets its own vectors,
  // leaving the outer ones intact. The pointers keep a reference already handed out valid when the
  // pool grows.
  static thread_local std::vector<std::unique_ptr<ExpressionScratch>> pool;
  size_t depth = static_cast<size_t>(NestingGuard::depth());
  while (pool.size() <= depth) pool.push_back(std::make_unique<ExpressionScratch>());
  return *pool[depth];
}

// Carries on after the operand `tokens` may already hold.
void tokeniseExpression(Engine& engine, std::vector<ExpressionToken>& tokens) {
  ScriptState& script = engine.script;
  // Tells whether the last piece was an operand. It decides if a binary operator may follow, if a
  // minus is unary, and if the next unknown byte ends the expression.
  bool haveOperand = !tokens.empty();
  int depth = 0;
  auto binary = [&](TokenKind kind, int length) {
    if (!haveOperand) expressionError();
    tokens.push_back({kind});
    haveOperand = false;
    script.cursor += length;
  };
  for (;;) {
    unsigned char byte = skipBlanks(engine);
    if (byte == 0) break;
    if (byte == '(') {
      tokens.push_back({TokenKind::Open});
      ++depth;
      ++script.cursor;
    } else if (byte == ')') {
      // Taken even when no parenthesis is open, so 5) is not read as 5 with something after it:
      // the depth ends at -1 and the check below refuses it.
      tokens.push_back({TokenKind::Close});
      --depth;
      ++script.cursor;
    } else if (byte == '+') {
      binary(TokenKind::Add, 1);
    } else if (byte == '*') {
      binary(TokenKind::Multiply, 1);
    } else if (byte == '/') {
      binary(TokenKind::Divide, 1);
    } else if (byte == '-') {
      // The added zero makes -5+2 into 0-5+2, which gives -3.
      if (!haveOperand) tokens.push_back({TokenKind::Number, 0});  // unary minus is 0 -
      tokens.push_back({TokenKind::Subtract});
      haveOperand = false;
      ++script.cursor;
    } else if (atModOperator(script)) {
      // The length of 4 takes in the blank or newline that atModOperator requires after the word.
      binary(TokenKind::Modulo, 4);
    } else if (haveOperand) {
      // An operand followed by anything but an operator, such as a comma or a newline, ends the
      // expression, and the cursor stays on that byte.
      break;
    } else {
      // Both ends of the step range are taken around the reading, because one operand can note
      // many steps.
      const size_t firstStep = stepsNoted();
      const int32_t value = readNumTerm(engine);
      tokens.push_back({TokenKind::Number, value, static_cast<uint32_t>(firstStep), static_cast<uint32_t>(stepsNoted())});
      haveOperand = true;
    }
  }
  if (depth != 0) scriptError(sjis("式のカッコの対応が間違っています"), sjis("エラー"));
}

// Two precedence levels, left to right: one pending multiplicative and one pending additive
// operator per parenthesis level.
void toPostfix(const std::vector<ExpressionToken>& tokens, std::vector<ExpressionToken>& output,
               std::vector<PendingOperators>& levels) {
  output.clear();
  // The bottom level is the expression outside all parentheses. For 1+2*3 the plus waits in it
  // while the star goes out right after the 3, giving 1 2 3 * + and so 7.
  levels.assign(1, PendingOperators{});
  auto flushMultiplicative = [&](PendingOperators& level) {
    if (level.multiplicative) output.push_back(*level.multiplicative);
    level.multiplicative = nullptr;
  };
  for (const ExpressionToken& token : tokens) {
    PendingOperators& level = levels.back();
    if (token.kind == TokenKind::Number) {
      output.push_back(token);
      // A waiting multiplication or division has just received its right operand. Emitting it now
      // makes 8/4/2 into 8 4 / 2 /, which is 1.
      flushMultiplicative(level);
    } else if (isMultiplicative(token.kind)) {
      // The levels point into tokens, so that vector must not change while this function runs.
      level.multiplicative = &token;
    } else if (token.kind == TokenKind::Add || token.kind == TokenKind::Subtract) {
      // The earlier sum is complete once another plus or minus arrives: 5-2-1 becomes 5 2 - 1 -,
      // which is 2.
      if (level.additive) output.push_back(*level.additive);
      level.additive = &token;
      level.multiplicative = nullptr;
    } else if (token.kind == TokenKind::Open) {
      levels.emplace_back();
    } else {
      // The tokeniser only compares totals, so 1)+(2 passes there; here the closing parenthesis
      // finds no level to close.
      if (levels.size() == 1) expressionError();
      if (level.additive) output.push_back(*level.additive);
      levels.pop_back();
      // The closed group may be the right operand of an operator waiting outside: 2*(3+4) becomes
      // 2 3 4 + *, which is 14. The level has to be fetched anew, since the reference above was to
      // the one just removed.
      flushMultiplicative(levels.back());
    }
  }
  if (levels.back().additive) output.push_back(*levels.back().additive);
}

int32_t apply(TokenKind kind, int32_t a, int32_t b) {
  if (kind == TokenKind::Number || kind == TokenKind::Open || kind == TokenKind::Close) expressionError();
  int32_t result = 0;
  // Failure is reported here as a zero divisor; the kind only selects between the division and
  // remainder messages.
  if (applyOperator(operatorOf(kind), a, b, result)) return result;
  if (kind == TokenKind::Divide) scriptError(sjis("０で除算しました。"), sjis("０除算エラー"));
  scriptError(sjis("０で剰余演算しました。"), sjis("０除算エラー"));
}

int32_t evaluatePostfix(const std::vector<ExpressionToken>& postfix, std::vector<int32_t>& stack) {
  stack.clear();
  for (const ExpressionToken& token : postfix) {
    if (token.kind == TokenKind::Number) {
      stack.push_back(token.value);
      continue;
    }
    if (stack.size() < 2) expressionError();
    // The right operand was pushed last, so it comes off first. This order matters for
    // subtraction, division and remainder.
    int32_t b = stack.back();
    stack.pop_back();
    stack.back() = apply(token.kind, stack.back(), b);
  }
  // An expression with no operand, as at the end of the text, arrives here with an empty stack.
  if (stack.size() != 1) expressionError();
  return stack.back();
}

// The steps of the expression that began at `firstStep`, put into its evaluation order.
void notePostfix(size_t firstStep, const std::vector<ExpressionToken>& postfix) {
  NumberRecorder* recorder = NumberRecorder::active();
  if (!recorder) return;
  std::vector<NumberStep>& steps = recorder->steps;
  // The new order is built apart, because the operands' steps are still being copied out of the
  // recorder's vector.
  static thread_local std::vector<NumberStep> ordered;
  ordered.clear();
  for (const ExpressionToken& token : postfix) {
    if (token.kind != TokenKind::Number) ordered.push_back({Code::Apply, operatorOf(token.kind)});
    else if (token.firstStep == token.endStep) ordered.push_back({Code::Constant, Operator::Add, token.value});
    else ordered.insert(ordered.end(), steps.begin() + token.firstStep, steps.begin() + token.endStep);
  }
  // Steps before firstStep belong to whatever encloses this expression and stay. In ?3[1+2] the
  // constant 3 is kept, while the subscript's steps become 1, 2 and an addition.
  steps.resize(firstStep);
  steps.insert(steps.end(), ordered.begin(), ordered.end());
}

}  // namespace

unsigned char skipBlanks(Engine& engine) { return skipBlanksIn(engine.script); }

unsigned char skipBlanksAndNewlines(Engine& engine) {
  ScriptState& script = engine.script;
  while (isBlank(script.current()) || script.current() == '\n') ++script.cursor;
  return script.current();
}

// Blanks are skipped on both sides of the comma, so the caller starts directly at the next
// argument.
void expectComma(Engine& engine) {
  if (skipBlanks(engine) != ',') lexerError("コンマが必要なところにコンマが有りません。", "構文エラー");
  ++engine.script.cursor;
  skipBlanks(engine);
}

std::string readToken(Engine& engine) {
  ScriptState& script = engine.script;
  skipBlanks(engine);
  const unsigned char* text = textAtCursor(script);
  // Stays 0 when no letter or underscore stands here, and the caller gets an empty name. The loop
  // may read one byte beyond the limit, which is how an overlong name is noticed.
  int length = 0;
  if (text && isTokenStart(text[0]))
    while (isTokenByte(text[length]) && length <= kMaxTokenLength) ++length;
  std::string token(static_cast<size_t>(length), '\0');
  for (int i = 0; i < length; ++i) token[i] = static_cast<char>(lower(text[i]));
  script.cursor += length;
  if (length > kMaxTokenLength) lexerError("長すぎるトークンです:", token, "命令エラー");
  skipBlanks(engine);
  return token;
}

int readVariableNumber(Engine& engine) {
  int number = readNumTerm(engine);
  // Checked before the caller can use the number to reach a variable.
  VariableStore::checkNumber(number);
  return number;
}

ArrayRef readArrayRef(Engine& engine, ArrayRefMode mode) {
  NestingGuard guard;
  ScriptState& script = engine.script;
  ArrayRef ref;
  // For ?3[1][2] the number is 3 and the subscripts are 1 and 2; the question mark has been passed
  // by the caller. Reading a term, not an expression, leaves the bracket for the loop below.
  ref.number = readNumTerm(engine);
  skipBlanks(engine);
  while (script.current() == '[') {
    ++script.cursor;
    ref.subscripts.push_back(readNumExpr(engine));
    skipBlanks(engine);
    if (script.current() != ']') scriptError(sjis("配列変数指定が間違っています。"), sjis("エラー"));
    ++script.cursor;
    // Without an array record to compare with, the general limit on dimensions is the bound. The
    // other modes compare the count with the array itself after the loop.
    if (mode == ArrayRefMode::Unchecked && static_cast<int>(ref.subscripts.size()) > kMaxDimensions)
      scriptError(sjis("配列の次元数が間違っています（1～20次元）。"), sjis("エラー"));
  }
  if (mode == ArrayRefMode::Unchecked) return ref;
  const ArrayRecord* array = engine.variables.findArray(ref.number);
  // A row reference leaves out one subscript: an array of 3 dimensions takes 3 subscripts for an
  // element and 2 for a row.
  size_t expected = array ? array->maxIndex.size() - (mode == ArrayRefMode::Row ? 1 : 0) : SIZE_MAX;
  if (!array || ref.subscripts.size() != expected)
    scriptError(sjis("配列の添字指定が間違っています。"), sjis("エラー"));
  VariableStore::checkSubscripts(*array, ref.subscripts, ref.subscripts.size());
  return ref;
}

namespace {

[[gnu::noinline]] int32_t readNumAlias(Engine& engine) {
  std::string name = readToken(engine);
  const int32_t* value = engine.variables.numAliases.find(name);
  // An empty name ends here too, so any byte that can start no number gets this message.
  if (!value) lexerError("数字がくるべきところに数字がありません。", "構文エラー");
  // The value is noted, not the name, so a number kept from this reading does not look the alias
  // up again.
  note(Code::Constant, *value);
  skipBlanks(engine);
  if (engine.debugWindow.open)
    debugLog(engine, sjis("エイリアス") + name + sjis("へアクセス：値" + std::to_string(*value)));
  return *value;
}

// The general form of an expression; `first` is the operand already read, if any, and its
// steps begin at `firstStep`.
[[gnu::noinline]] int32_t readCompoundExpr(Engine& engine, const int32_t* first, size_t firstStep) {
  // Nested readings ask for the vectors of their own depth, so this reference stays usable
  // throughout the function.
  ExpressionScratch& scratch = scratchForThisDepth();
  scratch.tokens.clear();
  if (first)
    scratch.tokens.push_back({TokenKind::Number, *first, static_cast<uint32_t>(firstStep), static_cast<uint32_t>(stepsNoted())});
  tokeniseExpression(engine, scratch.tokens);
  toPostfix(scratch.tokens, scratch.postfix, scratch.levels);
  const int32_t value = evaluatePostfix(scratch.postfix, scratch.stack);
  // Comes after the evaluation, so an expression that fails leaves no ordered steps behind.
  notePostfix(firstStep, scratch.postfix);
  return value;
}

// Chooses by the first byte: an array element, a variable, a plain number or, failing these, an
// alias. The value is worked out at once, and the matching steps are noted for a recording.
int32_t readNumTermText(Engine& engine) {
  NestingGuard guard;
  ScriptState& script = engine.script;
  unsigned char byte = skipBlanksIn(script);
  if (byte == '?') {
    ++script.cursor;
    ArrayRef ref = readArrayRef(engine, ArrayRefMode::Element);
    const int32_t value = engine.variables.getElement(ref.number, ref.subscripts);
    // The steps of the array number and of the subscripts were noted by their own readers; this
    // one follows them and says how many subscripts to take. For ?3[1][2] that is 2.
    note(Code::Element, static_cast<int32_t>(ref.subscripts.size()));
    if (engine.debugWindow.open)
      debugLog(engine, sjis("配列変数?" + std::to_string(ref.number) + "へアクセス：値" + std::to_string(value)));
    return value;
  }
  if (byte == '%') {
    ++script.cursor;
    const size_t firstStep = stepsNoted();
    int number;
    if (isDigit(script.current())) {
      NestingGuard numberTerm;  // the number is a term of its own
      number = readNumber(engine);
      note(Code::Constant, number);
    } else {
      // Handles a number that is itself a term, such as %%5: the value of variable 5 is the number
      // of the variable wanted.
      number = readNumTermText(engine);
    }
    // The number can come from a variable or an array, so it is checked on every text reading,
    // before the access below.
    VariableStore::checkNumber(number);
    noteVariable(firstStep);
    skipBlanksIn(script);
    const int32_t value = engine.variables.getNum(number);
    if (engine.debugWindow.open)
      debugLog(engine, sjis("数字変数%" + std::to_string(number) + "へアクセス：値" + std::to_string(value)));
    return value;
  }
  if (isDigit(byte) || byte == '+' || byte == '-') {
    const int32_t value = readNumber(engine);
    note(Code::Constant, value);
    return value;
  }
  return readNumAlias(engine);
}

int32_t readNumExprText(Engine& engine) {
  NestingGuard guard;
  // Most expressions are one term: it is the value unless an operator follows it.
  ScriptState& script = engine.script;
  const size_t firstStep = stepsNoted();
  const unsigned char first = skipBlanksIn(script);
  // A leading minus or parenthesis needs the general form from the start. Beginning with mod goes
  // there as well and ends in the expression error, as no operand precedes it.
  if (first == 0 || (kByteClasses[first] & kOperator) || atModOperator(script))
    return readCompoundExpr(engine, nullptr, firstStep);
  const int32_t value = readNumTerm(engine);
  const unsigned char next = skipBlanksIn(script);
  if (!(kByteClasses[next] & kOperator) && !atModOperator(script)) return value;
  // Passes the value on so that the first term is not read twice; its steps already lie from
  // firstStep on. In %5+1 the general form starts at the plus.
  return readCompoundExpr(engine, &value, firstStep);
}

// Every reading but that of a kept constant or variable: the first reading at an offset keeps
// what it read; a program runs; what must go by the text does so.
[[gnu::noinline]] int32_t readNumberSlowly(Engine& engine, OffsetCache<ParsedNumber>& kept, const ParsedNumber* parsed,
                                           int32_t (*readText)(Engine&)) {
  ScriptState& script = engine.script;
  // Taken before leading blanks are skipped, so the stored length covers them together with the
  // number.
  const int start = script.cursor;
  // The debug window logs every variable read, which only the text readers do.
  if (NumberRecorder::active() || engine.debugWindow.open || start < 0 || start >= script.length())
    return readText(engine);
  if (parsed) {
    // The cursor has not moved yet, so when the program cannot be used the text is read from its
    // start. Errors such as excessive nesting or a zero divisor are then raised by the text
    // readers with their own messages.
    int32_t value = 0;
    if (parsed->form != NumberForm::Program || NestingGuard::depth() + parsed->nesting > kMaxNesting ||
        !evaluateProgram(&script.numbers.programs[parsed->operand], engine.variables, value))
      return readText(engine);
    script.cursor += parsed->length;
    return value;
  }
  // While this lives, the readings nested in readText find a recorder active, go by the text and
  // add their steps to it. They are not kept separately; the outermost number is.
  NumberRecorder recorder;
  const int32_t value = readText(engine);
  // Reached only if the reading succeeded, so a number that raised an error is not kept.
  kept.insert(keepNumber(script.numbers, recorder.steps, start, script.cursor - start, recorder.nesting()));
  return value;
}

// A statement run again reads its numbers through what was kept of them at their offset.
inline int32_t readKeptNumber(Engine& engine, OffsetCache<ParsedNumber>& kept, int32_t (*readText)(Engine&)) {
  ScriptState& script = engine.script;
  const ParsedNumber* parsed = kept.find(script.cursor);
  // The comparison relies on Constant and Variable coming first in NumberForm. During a recording
  // the kept form is passed over, because using it would note no steps.
  if (!parsed || parsed->form > NumberForm::Variable || NumberRecorder::active() || engine.debugWindow.open ||
      NestingGuard::depth() + parsed->nesting > kMaxNesting)
    return readNumberSlowly(engine, kept, parsed, readText);
  // A kept variable number passed checkNumber when its text was first read, so it is not checked
  // again.
  const int32_t value = parsed->form == NumberForm::Constant ? parsed->operand : engine.variables.getNum(parsed->operand);
  script.cursor += parsed->length;
  return value;
}

}  // namespace

// Terms and expressions have separate caches because both can begin at one offset: at %5+1 the
// term is %5 and the expression is the whole sum.
int32_t readNumTerm(Engine& engine) { return readKeptNumber(engine, engine.script.numbers.terms, readNumTermText); }

// The first byte selects a log condition, a variable or a literal; anything else must be the name
// of a string alias. The guard bounds conditions nested within each other's strings.
std::string readStrTerm(Engine& engine) {
  NestingGuard guard;
  ScriptState& script = engine.script;
  unsigned char byte = skipBlanks(engine);
  if (byte == '(') return readFileLogCondition(engine);
  if (byte == '[') return readLabelLogCondition(engine);
  if (byte == '$') {
    ++script.cursor;
    int number = readVariableNumber(engine);
    skipBlanks(engine);
    const std::string& value = engine.variables.getStr(number);
    if (engine.debugWindow.open)
      debugLog(engine, sjis("文字列変数$" + std::to_string(number) + "へアクセス：値\"") + value + "\"");
    return value;
  }
  if (byte == '"') return readLiteral(engine);
  std::string name = readToken(engine);
  const std::string* text = engine.variables.strAliases.find(name);
  if (!text) scriptError(sjis("文字列が来るべきところに文字列がありません。"), sjis("構文エラー"));
  skipBlanks(engine);
  return *text;
}

int32_t readNumExpr(Engine& engine) {
  return readKeptNumber(engine, engine.script.numbers.expressions, readNumExprText);
}

int32_t readNumAfterComma(Engine& engine) {
  expectComma(engine);
  return readNumExpr(engine);
}

// Reads the digits from the highest down, four bits each, so 0000ff gives 255 and the first pair
// ends in bits 16 to 23. A shorter string stops at its NUL, which is no digit, before anything
// beyond it is read.
int32_t parseColor(const char* sixDigits) {
  int32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    unsigned char byte = static_cast<unsigned char>(sixDigits[i]);
    int digit = isDigit(byte) ? byte - '0' : (lower(byte) >= 'a' && lower(byte) <= 'f') ? lower(byte) - 'a' + 10 : -1;
    if (digit < 0)
      scriptError(sjis("カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"), sjis("構文エラー"));
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace torvane::script
