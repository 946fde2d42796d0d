// Jumps, calls, loops, conditions, line skips and ~ marks, as scripts see them.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs small scripts that jump, loop, branch and call, and compares each outcome with a table
// entry. A case holds its name, the define block, the body and the expected result, in that order;
// the first table expects a variable dump, the second an error message. The tests at the end work
// below script level: they prepare an engine, set its subroutine state by hand and only then play
// it, so that return behaves as it does at the end of a right-click subroutine.
class ControlFlow : public ::testing::TestWithParam<ScriptCase> {};
// The dump leaves out variables that are zero or empty, so a line missing from the expected text
// also asserts that a branch did not run.
TEST_P(ControlFlow, LeavesExpectedVariables) { expectDump(GetParam()); }

// A finished loop leaves its variable one step past the end: 1 to 3 adds 1, 2 and 3 to %2, giving
// 6, and leaves %1 at 4. With step 4 from 0 to 6 the body runs for 0 and 4 and %1 ends at 8. A
// break keeps the current value instead. With step 2000000000 the body runs for 0 and 2000000000;
// the next sum, 4000000000, is out of range, so the loop ends and %1 wraps to -294967296.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ControlFlow,
    ::testing::Values(
        ScriptCase{"for_runs_with_the_end_value_included", "", "for %1 = 1 to 3\nadd %2,%1\nnext", "%1=4\n%2=6\n"},
        ScriptCase{"for_on_one_line_with_colons", "", "for %1=1 to 4 : add %2,1 : next", "%1=5\n%2=4\n"},
        ScriptCase{"for_from_3_to_1_skips_to_the_first_next", "", "for %1 = 3 to 1\nmov %2,1\nnext\nmov %3,1",
                   "%1=3\n%3=1\n"},
        ScriptCase{"for_with_negative_step_counts_down", "", "for %1 = 3 to 1 step -1\nmul %2,10\nadd %2,%1\nnext",
                   "%2=321\n"},
        ScriptCase{"for_step_of_an_expression", "", "mov %9,2\nfor %1 = 0 to 6 step %9 * 2\nadd %2,1\nnext",
                   "%1=8\n%2=2\n%9=2\n"},
        ScriptCase{"step_0_loop_is_left_by_break", "",
                   "for %1 = 1 to 5 step 0\nadd %2,1\nif %2 = 4 break\nnext\nmov %3,1", "%1=1\n%2=4\n%3=1\n"},
        ScriptCase{"break_leaves_only_the_inner_loop", "",
                   "for %1 = 1 to 2\nfor %2 = 1 to 9\nif %2 = 2 break\nnext\nadd %3,1\nnext", "%1=3\n%2=2\n%3=2\n"},
        ScriptCase{"nested_for_with_break_to_a_label", "",
                   "for %1 = 1 to 3\nfor %2 = 1 to 3\nadd %3,1\nif %3 = 5 break *out\nnext\nnext\n*out\nmov %4,%1",
                   "%1=2\n%2=2\n%3=5\n%4=2\n"},
        // A next value beyond the number range ends the loop; the variable wraps as add leaves it.
        ScriptCase{"for_up_to_the_largest_number_ends", "", "for %1 = 2147483645 to 2147483647\nadd %2,1\nnext",
                   "%1=-2147483648\n%2=3\n"},
        ScriptCase{"for_down_to_the_smallest_number_ends", "",
                   "for %1 = -2147483646 to -2147483648 step -1\nadd %2,1\nnext", "%1=2147483647\n%2=3\n"},
        ScriptCase{"for_with_a_step_that_leaves_the_range_ends", "",
                   "for %1 = 0 to 2147483647 step 2000000000\nadd %2,1\nnext", "%1=-294967296\n%2=2\n"},
        ScriptCase{"limits_apply_to_the_loop_variable", "intlimit 1,0,2",
                   "for %1 = 0 to 5\nadd %2,1\nif %2 > 9 break\nnext", "%1=2\n%2=10\n"},
        ScriptCase{"if_with_and_runs_the_rest_only_when_both_hold", "",
                   "mov %1,1\nmov %2,2\nif %1 = 1 && %2 = 2 mov %3,1\nif %1 = 1 && %2 = 3 mov %4,1 : mov %5,1\n"
                   "if %1 = 1 & %2 == 2 goto *yes\nmov %6,1\n*yes\nmov %7,1",
                   "%1=1\n%2=2\n%3=1\n%7=1\n"},
        ScriptCase{"notif_runs_the_rest_only_when_no_condition_holds", "",
                   "notif %1 = 1 && %2 = 1 mov %3,1\nmov %1,1\nnotif %1 = 1 && %2 = 1 mov %4,1", "%1=1\n%3=1\n"},
        ScriptCase{"numeric_operators", "",
                   "if 3 <> 4 mov %1,1\nif 3 <= 3 mov %2,1\nif 3 >= 4 mov %3,1\nif 3 != 3 mov %4,1\n"
                   "if -1 < 0 mov %5,1\nif 2 * 3 > 5 mov %6,1",
                   "%1=1\n%2=1\n%5=1\n%6=1\n"},
        ScriptCase{"strings_compare_as_unsigned_bytes", "",
                   "mov $1,\"abc\"\nif $1 = \"abc\" mov %1,1\nif \"abc\" < \"abd\" mov %2,1\n"
                   "if $1 != \"abc\" mov %3,1\n"
                   "if \"あ\" > \"z\" mov %4,1\nif \"ab\" < \"abc\" mov %5,1",
                   "%1=1\n%2=1\n%4=1\n%5=1\n$1=abc\n"},
        ScriptCase{"lone_exclamation_leaves_the_result_as_it_was", "",
                   "if 1 = 1 && 5 ! 6 mov %1,1\nif 5 ! 6 mov %2,1", "%1=1\n"},
        ScriptCase{"lchk_knows_labels_passed_and_jumped_to", "",
                   "goto *seen\n*seen\nif lchk *seen mov %1,1\nif lchk *Seen mov %2,1\nif lchk *never mov %3,1\n"
                   "notif lchk *never mov %4,1\nmov $1,\"*SEEN\"\nif lchk $1 mov %5,1",
                   "%1=1\n%2=1\n%4=1\n%5=1\n$1=*SEEN\n"},
        ScriptCase{"lchk_after_jumping_back_and_forth", "",
                   "goto *a\n*b\ngoto *a\n*a\nadd %1,1\nif %1<3 goto *b\nif lchk *a mov %2,1\nif lchk *b mov %3,1\n"
                   "if lchk *c mov %4,1\n*c",
                   "%1=3\n%2=1\n%3=1\n"},
        ScriptCase{"if_chain_with_lchk_fchk_and_comparisons", "",
                   "*seen\nmov %1,1\nif lchk *seen && %1 = 1 && lchk *start mov %2,1\n"
                   "if lchk *seen && fchk \"bg.bmp\" mov %3,1\nnotif fchk \"bg.bmp\" && lchk *never mov %4,1\n"
                   "notif fchk \"bg.bmp\" && lchk *seen mov %5,1",
                   "%1=1\n%2=1\n%4=1\n"},
        ScriptCase{"fchk_of_a_file_never_shown", "", "if fchk \"bg.bmp\" mov %1,1\nnotif fchk \"bg.bmp\" mov %2,1",
                   "%2=1\n"},
        ScriptCase{"skip_forward_counts_lines", "", "skip 1\nmov %1,1\nskip 2\nmov %2,1\nmov %3,1", "%1=1\n%3=1\n"},
        ScriptCase{"skip_minus_one_repeats_the_previous_line", "", "add %1,1\nif %1 < 3 skip -1\nmov %2,%1",
                   "%1=3\n%2=3\n"},
        ScriptCase{"skip_back_two_lines", "", "mov %1,0\nadd %2,1\nadd %1,1\nif %1 < 3 skip -2", "%1=3\n%2=3\n"},
        ScriptCase{"tablegoto_chooses_by_number", "",
                   "tablegoto 2,*a,*b,*c\n*a\nmov %1,1\n*b\nmov %2,1\n*c\nmov %3,1\ntablegoto 0,*d,*e\n*e\nmov %4,1\n"
                   "*d\nmov %5,1",
                   "%3=1\n%5=1\n"},
        ScriptCase{"jumpf_continues_after_the_next_tilde", "", "jumpf\nmov %1,1\n~mov %2,1", "%2=1\n"},
        ScriptCase{"jumpb_goes_back_to_the_previous_tilde", "", "~add %1,1\nif %1 < 3 jumpb", "%1=3\n"},
        ScriptCase{"labelexist_compares_in_lower_case", "",
                   "labelexist %1,*start\nlabelexist %2,*nowhere\nlabelexist %3,\"*START\"", "%1=1\n%3=1\n"},
        ScriptCase{"goto_a_label_held_in_a_string", "", "mov $1,\"*target\"\ngoto $1\nmov %1,1\n*target\nmov %2,1",
                   "%2=1\n$1=*target\n"},
        ScriptCase{"gosub_returns_after_the_label", "",
                   "gosub *sub : mov %2,%1\ngoto *done\n*sub\nmov %1,5\nreturn\n*done",
                   "%1=5\n%2=5\n"},
        ScriptCase{"noreturn_forgets_the_return_position", "",
                   "gosub *sub\nmov %1,1\n*sub\nnoreturn\nmov %2,1\ngoto *done\n*done", "%2=1\n"}),
    CaseName());

// These scripts must stop with the given message. It is compared as the player would read it, so
// changing the wording of an engine error means changing this table too.
class ControlFlowError : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(ControlFlowError, IsReported) { expectError(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Scripts, ControlFlowError,
    ::testing::Values(
        ScriptCase{"next_without_for", "", "next", "スタックエラー: next文とfor文が正しく対応していません。"},
        ScriptCase{"next_on_a_return_frame", "", "gosub *sub\n*sub\nnext",
                   "スタックエラー: next文とfor文が正しく対応していません。"},
        // The skip scan stops at the inner loop's next; the outer next then has no loop.
        ScriptCase{"skipped_outer_loop_stops_at_the_inner_next", "",
                   "for %1 = 2 to 1\nfor %2 = 1 to 3\nnext\nmov %4,1\nnext",
                   "スタックエラー: next文とfor文が正しく対応していません。"},
        ScriptCase{"break_with_an_empty_stack", "", "break", "スタックエラー: break文とfor文が正しく対応していません。"},
        ScriptCase{"break_in_a_subroutine", "", "for %1=1 to 2\ngosub *sub\n*sub\nbreak",
                   "スタックエラー: break文とfor文が正しく対応していません。"},
        // noreturn took the top of the loop frame: the three entries left are no loop frame.
        ScriptCase{"break_after_noreturn_broke_the_loop_frame", "", "for %1 = 2 to 1 step -1\nnoreturn\nbreak",
                   "スタックエラー: break文とfor文が正しく対応していません。"},
        ScriptCase{"return_with_an_empty_stack", "", "return", "スタックエラー: returnとgosub文が正しく対応していません。"},
        ScriptCase{"return_onto_a_loop_frame", "", "for %1 = 1 to 2\nreturn",
                   "スタックエラー: returnとgosub文が正しく対応していません。"},
        ScriptCase{"noreturn_with_an_empty_stack", "", "noreturn",
                   "スタックエラー: noreturnとgosub文が正しく対応していません。"},
        ScriptCase{"gosub_overflows_the_stack", "", "*again\ngosub *again",
                   "スタックエラー: gosub文のせいでスタックが溢れました。"},
        ScriptCase{"for_overflows_the_stack", "", "*again\nfor %1 = 1 to 2\ngoto *again",
                   "スタックエラー: for文のせいでスタックが溢れました。"},
        // Every call names itself when the stack runs over.
        ScriptCase{"a_user_command_calling_itself_overflows_the_stack", "defsub deep", "deep\n*deep\ndeep",
                   "スタックエラー: defsub文のせいでスタックが溢れました。"},
        ScriptCase{"a_text_routine_waiting_overflows_the_stack", "textgosub *wait", "あ@\n*wait\n@",
                   "スタックエラー: textgosub処理のせいでスタックが溢れました。"},
        ScriptCase{"for_without_percent", "", "for 1 = 1 to 3\nnext",
                   "構文エラー: for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        ScriptCase{"for_without_equals", "", "for %1 1 to 3\nnext",
                   "構文エラー: for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        ScriptCase{"for_without_to", "", "for %1 = 1 till 3\nnext",
                   "構文エラー: for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        ScriptCase{"for_with_a_misspelt_step", "", "for %1 = 1 to 3 stop 2\nnext",
                   "構文エラー: for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
        ScriptCase{"if_with_an_unknown_operator", "", "if %1 ? 3 mov %2,1", "エラー: if条件式が間違っています。"},
        ScriptCase{"condition_beginning_with_f_must_be_fchk", "numalias flag,1", "if flag = 1 mov %1,1",
                   "エラー: if条件式が間違っています。"},
        ScriptCase{"string_alias_on_the_left_is_read_as_a_number", "stralias name,\"abc\"",
                   "if name = \"abc\" mov %1,1",
                   "構文エラー: 数字がくるべきところに数字がありません。"},
        ScriptCase{"fchk_in_the_define_block", "if fchk \"a.bmp\" mov %1,1", "",
                   "エラー: fchk条件式は、定義ブロックでは使えません。"},
        ScriptCase{"lchk_in_the_define_block", "if lchk *start mov %1,1", "",
                   "エラー: lchk条件式は、定義ブロックでは使えません。"},
        ScriptCase{"skip_beyond_the_end", "", "skip 1000", "構文エラー: SKIPがスクリプトの範囲を飛び出しました。"},
        ScriptCase{"skip_back_beyond_the_start", "", "skip -50", "構文エラー: SKIPがスクリプトの範囲を飛び出しました。"},
        ScriptCase{"jumpf_without_a_tilde", "", "jumpf", "エラー: jumpf命令が~を見つけられませんでした。"},
        ScriptCase{"jumpb_without_a_tilde", "", "jumpb", "エラー: jumpb命令が~を見つけられませんでした。"},
        ScriptCase{"tablegoto_with_too_few_labels", "", "tablegoto 3,*a,*b\n*a\n*b",
                   "構文エラー: コンマが必要なところにコンマが有りません。"},
        ScriptCase{"labelexist_into_a_string_variable", "", "labelexist $1,*start",
                   "エラー: labelexistの第一引数は数字変数です。"},
        ScriptCase{"goto_an_unknown_label", "", "goto *Nowhere", "ラベルエラー: ラベル*nowhereは存在しません"}),
    CaseName());

// The interrupted wait comes back when the right-click subroutine returns.
TEST(Return, FromTheRightClickSubroutineReissuesTheInterruptedWait) {
  // A click wait must come back as @ and a page wait as a backslash. Each kind gets its own folder
  // and engine, so no state carries over from the first round to the second.
  for (auto [kind, expected] : {std::pair{script::WaitKind::Click, "@"}, std::pair{script::WaitKind::Page, "\\"}}) {
    GameFolder game;
    // The gosub is needed to give return a position to take, because return on an empty stack is
    // an error. The script itself shows no text, so whatever is displayed can only come from the
    // reissued wait.
    game.writeScript("0.txt", gameScript("gosub *sub\nend\n*sub\nreturn"));
    InProcessRun run = prepareInProcess(game);
    // As the right-click handler leaves things when it has called the subroutine.
    run.engine->subroutines.subroutineEntered = true;
    // The state is set between preparing and playing: the engine has to exist already, and the
    // script must not have reached return yet.
    run.engine->subroutines.lastWaitKind = kind;
    playInProcess(run);
    ASSERT_FALSE(run.error);
    // Exactly one line is expected. A second one would mean that the wait was issued twice, and
    // none that it was lost.
    EXPECT_EQ(run.displayedLines(), std::vector<std::string>{expected});
    // Return also clears the flag, so a later return in the same game would not issue the wait
    // again.
    EXPECT_FALSE(run.engine->subroutines.subroutineEntered);
  }
}

// This is the counterpart of the test above, with the same script and the same flag; the kind of
// the last wait is the one difference.
TEST(Return, AfterAChoiceWaitReissuesNothing) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("gosub *sub\nend\n*sub\nreturn"));
  InProcessRun run = prepareInProcess(game);
  run.engine->subroutines.subroutineEntered = true;
  // With a choice as the last wait, return has no wait character to put back and simply goes on
  // behind the gosub, where the script ends.
  run.engine->subroutines.lastWaitKind = script::WaitKind::Choice;
  playInProcess(run);
  ASSERT_FALSE(run.error);
  EXPECT_TRUE(run.displayedLines().empty());
  // The flag is cleared here as well, so clearing it does not depend on whether a wait was
  // reissued.
  EXPECT_FALSE(run.engine->subroutines.subroutineEntered);
}

}  // namespace
}  // namespace torvane::testing
