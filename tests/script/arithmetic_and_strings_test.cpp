// Assignment, arithmetic, random numbers, fixed-point trigonometry and the string commands,
// and the message of every command whose first argument is written in the wrong form.

#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs short scripts and compares what they leave behind with a text written beside them. Each
// ScriptCase holds a name, lines for the define section, the script body and the expected text.
// The fixture a case is listed under decides how that text is read: Arithmetic and Strings expect
// a dump of the variables, WrongArgument expects an error message, and StringBound has a case of
// either kind. A new case goes into the list whose helper fits its expected text.
class Arithmetic : public ::testing::TestWithParam<ScriptCase> {};
// The dump leaves out variables that are 0 or empty. A variable missing from the expected text is
// thus a check too, and an expected "" says that nothing but zeros and empty strings remained.
TEST_P(Arithmetic, LeavesExpectedVariables) { expectDump(GetParam()); }

// Wrapping: 65536 times 65536 is 2 to the 32nd, which leaves 0, so %2 is absent. Limits: mov cuts
// 150 to 100, inc cannot pass it and %7 copies 100, but atoi then stores 150 unchecked. With a
// minimum of 0, 2 - 5 ends as 0. Trigonometry is scaled by 1000: sin 1 is 17.45 and gives 17. In
// the random loops %9 marks a value out of range, while %10 and %11 collect the smallest and
// largest; 300 draws make it practically certain that both ends appear. The counters are zeroed to
// stay out of the dump.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Arithmetic,
    ::testing::Values(
        ScriptCase{"mov5_fills_the_following_variables", "", "mov5 %10,1,2,3,4,5",
                   "%10=1\n%11=2\n%12=3\n%13=4\n%14=5\n"},
        ScriptCase{"mov3_and_mov10", "", "mov3 %0,7,8,9\nmov10 %20,1,1,1,1,1,1,1,1,1,2",
                   "%0=7\n%1=8\n%2=9\n%20=1\n%21=1\n%22=1\n%23=1\n%24=1\n%25=1\n%26=1\n%27=1\n%28=1\n%29=2\n"},
        ScriptCase{"movl_fills_a_row", "dim ?1[1][2]", "movl ?1[1],7,8,9", "?1[1][0]=7\n?1[1][1]=8\n?1[1][2]=9\n"},
        ScriptCase{"add_sub_mul", "", "mov %1,5\nadd %1,3\nsub %1,10\nmov %2,6\nmul %2,-7",
                   "%1=-2\n%2=-42\n"},
        ScriptCase{"add_appends_to_a_string", "", "mov $1,\"ab\"\nadd $1,\"cd\"\nadd $1,$1", "$1=abcdabcd\n"},
        ScriptCase{"arithmetic_wraps_in_32_bits", "", "mov %1,2147483647\nadd %1,1\nmov %2,65536\nmul %2,65536",
                   "%1=-2147483648\n"},
        ScriptCase{"div_truncates_toward_zero_and_mod_takes_the_dividend_sign", "",
                   "mov %1,7\ndiv %1,2\nmov %2,-7\ndiv %2,2\nmov %3,-7\nmod %3,3\nmov %4,7\nmod %4,-3",
                   "%1=3\n%2=-3\n%3=-1\n%4=1\n"},
        ScriptCase{"inc_and_dec", "", "inc %1\ninc %1\ndec %2", "%1=2\n%2=-1\n"},
        ScriptCase{"limits_apply_after_mov_and_inc_but_not_atoi_or_split", "intlimit 5,0,100\nintlimit 6,0,100",
                   "mov %5,150\ninc %5\nmov %7,%5\natoi %5,\"150\"\nsplit \"150\",\",\",%6",
                   "%5=150\n%6=150\n%7=100\n"},
        ScriptCase{"sub_below_the_minimum", "intlimit 5,0,10", "mov %5,2\nsub %5,5", ""},
        ScriptCase{"sine_cosine_and_tangent_in_fixed_point", "",
                   "sin %1,30\ncos %2,60\ntan %3,45\nsin %4,-30\ncos %5,180\ntan %6,135\nsin %7,1\ncos %8,90",
                   "%1=500\n%2=500\n%3=1000\n%4=-500\n%5=-1000\n%6=-1000\n%7=17\n"},
        ScriptCase{"tangent_at_its_poles_is_the_largest_value", "", "tan %1,90\ntan %2,270\ntan %3,-90",
                   "%1=2147483647\n%2=2147483647\n%3=2147483647\n"},
        ScriptCase{"rnd_stays_below_its_range_and_varies", "",
                   "mov %10,99\nfor %1 = 1 to 300\nrnd %2,6\nif %2 < 0 mov %9,1\nif %2 > 5 mov %9,1\n"
                   "if %2 < %10 mov %10,%2\nif %2 > %11 mov %11,%2\nnext\nmov %1,0\nmov %2,0",
                   "%11=5\n"},
        ScriptCase{"rnd2_stays_in_its_range", "",
                   "mov %10,99\nfor %1 = 1 to 300\nrnd2 %2,-3,3\nif %2 < -3 mov %9,1\nif %2 > 3 mov %9,1\n"
                   "if %2 < %10 mov %10,%2\nif %2 > %11 mov %11,%2\nnext\nmov %1,0\nmov %2,0",
                   "%10=-3\n%11=3\n"},
        ScriptCase{"rnd2_with_equal_bounds_gives_that_bound", "", "rnd2 %1,4,4\nrnd2 %2,-8,-8", "%1=4\n%2=-8\n"},
        ScriptCase{"random_ranges_of_no_values_give_0", "", "mov %1,5\nrnd %1,0\nmov %2,5\nrnd2 %2,5,4", ""}),
    CaseName());

// A fixture of its own, because GoogleTest ties the test body and its list of cases together by
// the fixture's name.
class Strings : public ::testing::TestWithParam<ScriptCase> {};
// Lengths and positions in these cases count CP932 bytes, where a kana takes two. The expected
// values must be worked out in that encoding and not in the characters seen here.
TEST_P(Strings, LeavesExpectedVariables) { expectDump(GetParam()); }

// "あいうa" is 3 times 2 plus 1, 7 bytes, and mid from 2 for 4 bytes skips あ exactly. A start at or
// past the end gives an empty string, a negative start counts as 0 and a negative count takes
// nothing. In cmp, あ begins with 0x82 and sorts after "z", 0x7A, only if bytes are compared as
// unsigned. In split, targets without a field end up empty or 0: "a,b,12" leaves $3 empty, and
// ",x," fills only $2 because the fields on either side are empty.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Strings,
    ::testing::Values(
        ScriptCase{"len_counts_bytes", "", "len %1,\"あいうa\"\nlen %2,\"\"", "%1=7\n"},
        ScriptCase{"mid_takes_bytes_from_a_start", "",
                   "mid $1,\"abcdef\",2,3\nmid $2,\"abcdef\",4,10\nmid $3,\"abc\",3,1\nmid $4,\"abc\",9,1\n"
                   "mid $5,\"あいう\",2,4",
                   "$1=cde\n$2=ef\n$5=いう\n"},
        ScriptCase{"mid_with_negative_start_or_count_counts_from_0", "",
                   "mid $1,\"abc\",-1,2\nmid $2,\"abc\",1,-5", "$1=ab\n"},
        ScriptCase{"cmp_orders_unsigned_bytes", "",
                   "cmp %1,\"abc\",\"abc\"\ncmp %2,\"abc\",\"abd\"\ncmp %3,\"b\",\"a\"\ncmp %4,\"ab\",\"abc\"\n"
                   "cmp %5,\"あ\",\"z\"",
                   "%2=-1\n%3=1\n%4=-1\n%5=1\n"},
        ScriptCase{"itoa_and_itoa2", "", "itoa $1,-305\nitoa $2,0\nitoa2 $3,-305\nitoa2 $4,1234567890",
                   "$1=-305\n$2=0\n$3=－３０５\n$4=１２３４５６７８９０\n"},
        ScriptCase{"atoi_reads_the_leading_number", "",
                   "atoi %1,\"  -42abc\"\natoi %2,\"abc\"\natoi %3,\"+7\"\natoi %4,\"12 34\"", "%1=-42\n%3=7\n%4=12\n"},
        ScriptCase{"split_gives_fields_in_order", "", "split \"a,b,12\",\",\",$1,$2,%1,$3",
                   "%1=12\n$1=a\n$2=b\n"},
        ScriptCase{"split_without_the_delimiter_gives_the_whole_text", "", "split \"abc\",\",\",$1,$2,%1",
                   "$1=abc\n"},
        ScriptCase{"split_drops_fields_beyond_the_variables", "", "split \"a,b,c\",\",\",$1", "$1=a\n"},
        ScriptCase{"split_keeps_empty_fields", "", "split \",x,\",\",\",$1,$2,$3", "$2=x\n"},
        // 表 is 0x95 0x5C: its second byte is a backslash and must not cut it.
        ScriptCase{"split_never_cuts_a_two_byte_character", "", "split \"表\\示\",\"\\\",$1,$2",
                   "$1=表\n$2=示\n"}),
    CaseName());

// Kept apart from Strings because one of its cases ends in an error, which a plain comparison of
// dumps could not express.
class StringBound : public ::testing::TestWithParam<ScriptCase> {};
// 16 times 2 to the 20th is 16777216, and that length is still accepted; one byte more is not. The
// loop counter ends at 21, one past its limit. The accepted case empties $1 after measuring it, so
// the dump does not carry 16 MiB of text.
TEST_P(StringBound, HoldsAtSixteenMebibytes) { expectOutcome(GetParam()); }

// Sixteen bytes doubled twenty times are the 16 MiB a string variable holds at most.
INSTANTIATE_TEST_SUITE_P(
    Scripts, StringBound,
    ::testing::Values(ScriptCase{"the_largest_string_is_kept_and_measured", "",
                                 "mov $1,\"0123456789abcdef\"\nfor %1 = 1 to 20\nadd $1,$1\nnext\n"
                                 "len %2,$1\nmov $1,\"\"",
                                 "%1=21\n%2=16777216\n"},
                      ScriptCase{"one_byte_more_is_refused", "",
                                 "mov $1,\"0123456789abcdef\"\nfor %1 = 1 to 20\nadd $1,$1\nnext\n"
                                 "add $1,\"x\"",
                                 "エラー: 文字列変数$1が長すぎます（最大16777216バイト）。"}),
    CaseName());

class WrongArgument : public ::testing::TestWithParam<ScriptCase> {};
// The expected text is the message itself, so any change to a command's wording has to be made in
// the list below too.
TEST_P(WrongArgument, IsReported) { expectError(GetParam()); }

// Several cases also fix the order of the checks. "mov6 $1,1" has too few values as well as a
// wrong target, yet the target is what gets reported; only with a proper target, as in "mov5
// %1,1,2", does the missing comma come up. The messages are not uniform: itoa2 reports under the
// name itoa, input and inputnum each use their own, and division and remainder by zero have
// different texts. split wants a delimiter of one character, so both ",," and an empty one are
// refused, and an array element is refused even as its second target.
INSTANTIATE_TEST_SUITE_P(
    Scripts, WrongArgument,
    ::testing::Values(
        ScriptCase{"mov3", "", "mov3 $1,1,2,3", "構文エラー: mov3の第一引数は数字変数です。"},
        ScriptCase{"mov4", "", "mov4 $1,1,2,3,4", "構文エラー: mov4の第一引数は数字変数です。"},
        ScriptCase{"mov5", "", "mov5 1,1,2,3,4,5", "構文エラー: mov5の第一引数は数字変数です。"},
        ScriptCase{"mov6", "", "mov6 $1,1", "構文エラー: mov6の第一引数は数字変数です。"},
        ScriptCase{"mov7", "", "mov7 $1,1", "構文エラー: mov7の第一引数は数字変数です。"},
        ScriptCase{"mov8", "", "mov8 $1,1", "構文エラー: mov8の第一引数は数字変数です。"},
        ScriptCase{"mov9", "", "mov9 $1,1", "構文エラー: mov9の第一引数は数字変数です。"},
        ScriptCase{"mov10", "", "mov10 $1,1", "構文エラー: mov10の第一引数は数字変数です。"},
        ScriptCase{"mov5_with_too_few_values", "", "mov5 %1,1,2", "構文エラー: コンマが必要なところにコンマが有りません。"},
        ScriptCase{"movl", "dim ?1[2]", "movl %1,1,2,3", "エラー: movlの第一引数は?数字です。"},
        ScriptCase{"movl_with_too_few_values", "dim ?1[2]", "movl ?1,1,2",
                   "構文エラー: コンマが必要なところにコンマが有りません。"},
        ScriptCase{"add", "", "add ?1[0],1", "構文エラー: addの第一引数は数字／文字変数です。"},
        ScriptCase{"sub", "", "sub $1,1", "構文エラー: subの第一引数は数字変数です。"},
        ScriptCase{"mul", "", "mul $1,1", "構文エラー: mulの第一引数は数字変数です。"},
        ScriptCase{"div", "", "div $1,1", "構文エラー: divの第一引数は数字変数です。"},
        ScriptCase{"div_by_zero", "", "mov %1,5\ndiv %1,0", "０除算エラー: ０で除算しました。"},
        ScriptCase{"mod", "", "mod $1,1", "構文エラー: modの第一引数は数字変数です。"},
        ScriptCase{"mod_by_zero", "", "mov %1,5\nmod %1,0", "０除算エラー: ０で剰余演算しました。"},
        ScriptCase{"inc", "", "inc $1", "構文エラー: incの引数は数字変数です。"},
        ScriptCase{"dec", "", "dec 1", "構文エラー: decの引数は数字変数です。"},
        ScriptCase{"rnd", "", "rnd $1,5", "構文エラー: rndの第一引数は数字変数です。"},
        ScriptCase{"rnd2", "", "rnd2 $1,1,5", "構文エラー: rnd2の第一引数は数字変数です。"},
        ScriptCase{"sin", "", "sin $1,5", "構文エラー: sinの第一引数は数字変数です。"},
        ScriptCase{"cos", "", "cos $1,5", "構文エラー: cosの第一引数は数字変数です。"},
        ScriptCase{"tan", "", "tan $1,5", "構文エラー: tanの第一引数は数字変数です。"},
        ScriptCase{"len", "", "len $1,\"a\"", "構文エラー: lenの第一引数は数字変数です。"},
        ScriptCase{"mid", "", "mid %1,\"a\",0,1", "構文エラー: midの第一引数は文字変数です。"},
        ScriptCase{"cmp", "", "cmp $1,\"a\",\"b\"", "構文エラー: cmpの第一引数は数字変数です。"},
        ScriptCase{"itoa", "", "itoa %1,5", "構文エラー: itoaの第一引数は文字変数です。"},
        ScriptCase{"itoa2_names_itoa", "", "itoa2 %1,5", "構文エラー: itoaの第一引数は文字変数です。"},
        ScriptCase{"atoi", "", "atoi $1,\"5\"", "構文エラー: atoiの第一引数は数字変数です。"},
        ScriptCase{"split_delimiter_of_two_bytes", "", "split \"a,b\",\",,\",$1", "エラー: splitの分割文字は一文字です"},
        ScriptCase{"split_empty_delimiter", "", "split \"a,b\",\"\",$1", "エラー: splitの分割文字は一文字です"},
        ScriptCase{"split_into_an_array", "dim ?1[2]", "split \"a,b\",\",\",$1,?1[0]",
                   "エラー: splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
        ScriptCase{"date_first", "", "date $1,%2,%3", "構文エラー: dateの第一引数は数字変数です。"},
        ScriptCase{"date_second", "", "date %1,$2,%3", "構文エラー: dateの第ニ引数は数字変数です。"},
        ScriptCase{"date_third", "", "date %1,%2,$3", "構文エラー: dateの第三引数は数字変数です。"},
        ScriptCase{"time_first", "", "time $1,%2,%3", "構文エラー: timeの第一引数は数字変数です。"},
        ScriptCase{"time_second", "", "time %1,$2,%3", "構文エラー: timeの第ニ引数は数字変数です。"},
        ScriptCase{"time_third", "", "time %1,%2,3", "構文エラー: timeの第三引数は数字変数です。"},
        ScriptCase{"getreg", "", "getreg %1,\"k\",\"v\"", "構文エラー: getregの第一引数は文字変数です。"},
        ScriptCase{"getini", "", "getini %1,\"a.ini\",\"s\",\"k\"", "構文エラー: getiniの第一引数は文字変数です。"},
        ScriptCase{"getversion", "", "getversion $1", "構文エラー: getversionの第一引数は数字変数です。"},
        ScriptCase{"fileexist", "", "fileexist $1,\"a.txt\"", "エラー: fileexistの第一引数は数字変数です。"},
        ScriptCase{"readfile", "", "readfile %1,\"a.txt\"", "構文エラー: readfileの第一引数は文字変数です。"},
        ScriptCase{"yesnobox", "", "yesnobox $1,\"m\",\"t\"", "構文エラー: yesnoboxの引数は数字変数です。"},
        ScriptCase{"okcancelbox", "", "okcancelbox $1,\"m\",\"t\"", "構文エラー: okcancelboxの引数は数字変数です。"},
        ScriptCase{"inputstr", "", "inputstr %1,\"p\",10,0", "構文エラー: inputstrの第一引数は文字変数です。"},
        ScriptCase{"input", "", "input %1,\"p\",\"d\",10,0", "構文エラー: inputの第一引数は文字変数です。"},
        ScriptCase{"inputnum", "", "inputnum $1,\"p\"", "構文エラー: inputnumの第一引数は数字変数です。"}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
