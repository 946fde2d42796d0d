// Numeric terms, string terms and expressions, through `mov`.

#include "script/error.h"
#include "script/lexer.h"

#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// A minus without a left operand is read as "0 minus", with the usual precedence. So -7 mod 3 is
// 0-(7 mod 3) = -1, and -7/2 is 0-(7/2) = -3. After another operator the zero joins that operator
// first: 2*-3 is 2*0-3 = -3, 1--2 is 1-0-2 = -1, and 10/-2 divides by 0. A negative divisor
// therefore needs parentheses, as in %1/(0-1).
class Expressions : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(Expressions, Evaluate) { expectOutcome(GetParam()); }

// Numbers and results keep their low 32 bits: 4294967301 is 2 to the power of 32 plus 5 and gives
// 5. A number may have at most 18 digits, and the error for a longer one shows the first 18. The
// smallest value divided by -1 has no 32-bit result, so it is reported as a division by zero. The
// long row of percent signs makes each variable number another variable, which must end in an
// error and not exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Lexer, Expressions,
    ::testing::Values(
        ScriptCase{"precedence", "", "mov %0,1+2*3", "%0=7\n"},
        ScriptCase{"left_associative", "", "mov %0,8-2-1", "%0=5\n"},
        ScriptCase{"parentheses", "", "mov %0,(1+2)*3", "%0=9\n"},
        ScriptCase{"nested_parentheses", "", "mov %0,((2+3)*(4-1))/2", "%0=7\n"},
        ScriptCase{"mod_operator", "", "mov %0,7 mod 3", "%0=1\n"},
        ScriptCase{"mod_in_capitals", "", "mov %0,7 MOD 4", "%0=3\n"},
        ScriptCase{"unary_minus_is_zero_minus", "", "mov %0,-7 mod 3", "%0=-1\n"},
        ScriptCase{"minus_after_an_operator", "", "mov %0,2*-3\nmov %1,1--2", "%0=-3\n%1=-1\n"},
        ScriptCase{"division_truncates", "", "mov %0,-7/2\nmov %1,7/2", "%0=-3\n%1=3\n"},
        ScriptCase{"wraps_32_bits", "", "mov %0,2147483647+1\nmov %1,65536*65536+5", "%0=-2147483648\n%1=5\n"},
        ScriptCase{"long_numbers_wrap", "", "mov %0,4294967301", "%0=5\n"},
        ScriptCase{"operator_after_operator", "", "mov %1,3\nmov %0,%1*+2", "エラー: 式が間違っています"},
        ScriptCase{"sign_without_digits_is_zero", "", "mov %-,5", "%0=5\n"},
        ScriptCase{"variables_and_arrays", "dim ?3[4]", "mov ?3[2],5\nmov %1,4\nmov %0,?3[%1-2]*%1", "%0=20\n%1=4\n?3[2]=5\n"},
        ScriptCase{"mod_needs_a_blank", "", "mov %0,7 mod3", "構文エラー: 不正な命令\"mod3\"です。"},
        ScriptCase{"divide_by_zero", "", "mov %0,1/0", "０除算エラー: ０で除算しました。"},
        ScriptCase{"divide_by_negated_operand", "", "mov %0,10/-2", "０除算エラー: ０で除算しました。"},
        ScriptCase{"remainder_by_zero", "", "mov %0,1 mod 0", "０除算エラー: ０で剰余演算しました。"},
        ScriptCase{"smallest_value_divided_by_minus_one", "", "mov %1,-2147483647-1\nmov %0,%1/(0-1)",
                   "０除算エラー: ０で除算しました。"},
        ScriptCase{"unbalanced_open", "", "mov %0,(1+2", "エラー: 式のカッコの対応が間違っています"},
        ScriptCase{"close_without_open", "", "mov %0,1+2)", "エラー: 式のカッコの対応が間違っています"},
        ScriptCase{"close_before_open", "", "mov %0,1)+(2", "エラー: 式が間違っています"},
        ScriptCase{"operator_without_operand", "", "mov %0,*2", "エラー: 式が間違っています"},
        ScriptCase{"nineteen_digits", "", "mov %0,1234567890123456789",
                   "構文エラー: 数字が長すぎます。:123456789012345678"},
        ScriptCase{"missing_number", "", "mov %0,", "構文エラー: 数字がくるべきところに数字がありません。"},
        ScriptCase{"missing_comma", "", "mov %0 5", "構文エラー: コンマが必要なところにコンマが有りません。"},
        ScriptCase{"variable_out_of_range", "", "mov %4096,1",
                   "エラー: 変数番号が範囲を超えています（指定値4096、範囲0～4095）"},
        ScriptCase{"negative_variable", "", "mov %0,%-1",
                   "エラー: 変数番号が範囲を超えています（指定値-1、範囲0～4095）"},
        ScriptCase{"runaway_nesting", "",
                   "mov %0,%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"
                   "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"
                   "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%1",
                   "エラー: 式の入れ子が深すぎます。"}),
    CaseName());

// These cases use the same four texts as the numeric ones, but mov has a string target here, so
// its argument is read as a string term.
class StringTerms : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(StringTerms, Read) { expectOutcome(GetParam()); }

// The length counts the letters between the quotes, without the quotes or the command.
std::string literalOf(size_t length) { return "mov $0,\"" + std::string(length, 'a') + "\""; }
// The long texts are named constants because c_str() gives a pointer into the string, which must
// outlive the parameter list. They stand above the suite because objects of one file are
// initialised from top to bottom.
const std::string kLiteral510 = literalOf(510);
const std::string kLiteral511 = literalOf(511);
const std::string kDump510 = "$0=" + std::string(510, 'a') + "\n";
// The limit is 510 bytes. The error repeats the bytes read up to it, so the 511th letter is
// missing from the message.
const std::string kError511 = "構文エラー: 文字列が長すぎます。:" + std::string(510, 'a');

// A log condition is followed by two strings, the first for seen and the second for not seen. Both
// are read whichever is taken, so that the cursor ends after the second. A label counts as seen
// once the run has passed it: *here and *start have been, while *later exists in the script but is
// still ahead.
INSTANTIATE_TEST_SUITE_P(
    Lexer, StringTerms,
    ::testing::Values(
        ScriptCase{"string_variable", "", "mov $1,\"x\"\nmov $0,$1", "$0=x\n$1=x\n"},
        ScriptCase{"literal_of_510_bytes", "", kLiteral510.c_str(),
                   kDump510.c_str()},
        ScriptCase{"literal_of_511_bytes", "", kLiteral511.c_str(),
                   kError511.c_str()},
        ScriptCase{"newline_in_literal", "", "mov $0,\"abc\nmov %0,1", "構文エラー: 文字列中に改行が有ります。"},
        ScriptCase{"unknown_string_alias", "", "mov $0,nothing",
                   "構文エラー: 文字列が来るべきところに文字列がありません。"},
        ScriptCase{"file_log_condition_reads_both", "", "mov $0,(\"bg.bmp\")\"seen\" \"unseen\"", "$0=unseen\n"},
        ScriptCase{"file_log_condition_needs_parenthesis", "", "mov $0,(\"bg.bmp\" \"a\" \"b\"",
                   "エラー: ファイル文字列指定は(\"ファイル名\")という形式です。"},
        ScriptCase{"label_log_condition", "", "*here\nmov $0,[*here]\"seen\" \"unseen\"\nmov $1,[*start]\"a\"\"b\"",
                   "$0=seen\n$1=a\n"},
        ScriptCase{"label_log_condition_unreached", "", "mov $0,[*later]\"seen\" \"unseen\"\n*later", "$0=unseen\n"}),
    CaseName());

TEST(Colour, ParsesSixHexDigitsInEitherCase) {
  // The text has six digits and no leading sign, and the digits keep their order in the number, so
  // 75 is the highest byte.
  EXPECT_EQ(script::parseColor("75fe1b"), 0x75FE1B);
  EXPECT_EQ(script::parseColor("75FE1B"), 0x75FE1B);
}

TEST(Colour, RefusesOtherText) {
  // 75fe1 is one digit short, and 75fe1g has the right length but ends in a letter that is not a
  // hex digit.
  for (const char* text : {"75fe1", "75fe1g", ""}) {
    // The try block is inside the loop, so one accepted text is recorded as a failure and the
    // others are still checked. An exception of another type is not caught here and fails the
    // test.
    try {
      script::parseColor(text);
      ADD_FAILURE() << text;
    } catch (const script::ScriptError&) {
    }
  }
}

}  // namespace
}  // namespace torvane::testing
