// Display text with positions, sizes and offsets at the ends of the number range: cell positions
// wrap to 32 bits as the script's own numbers do, what lies outside the window is reported, and
// what lies outside the screen is not drawn.

#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

class TextLimits : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(TextLimits, EndInAnErrorOrAResultNeverInOverflow) { expectOutcome(GetParam()); }

constexpr const char* kOutside = "エラー！: 文字がウィンドウからはみ出ました";

INSTANTIATE_TEST_SUITE_P(
    Text, TextLimits,
    ::testing::Values(
        ScriptCase{"a_cursor_far_outside", "", "locate 100000000,100000000\nあ", kOutside},
        // 21 + 26 × (2^31 − 1) wraps to −5.
        ScriptCase{"the_largest_column", "", "locate 2147483647,0\nあ", kOutside},
        ScriptCase{"getcursorpos_wraps", "", "locate 2147483647,0\ngetcursorpos %1,%2", "%1=-5\n%2=16\n"},
        ScriptCase{"getnextline_wraps", "", "locate 0,2147483647\ngetnextline %1,%2", "%1=21\n%2=16\n"},
        ScriptCase{"the_largest_indent",
                   "", "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,639,479\nindent 2147483647\nあいうえ", kOutside},
        ScriptCase{"the_largest_vertical_column_count", "",
                   "tateyoko 1\nsetwindow 0,0,2147483647,4,26,26,0,2,0,0,0,#999999,0,0,639,479\nあ", kOutside},
        ScriptCase{"a_huge_font", "", "setwindow 0,0,3,4,2000000000,26,0,2,0,0,0,#999999,0,0,639,479\nあ", kOutside},
        ScriptCase{"a_huge_ruby_cell", "", "rubyon 2000000000,2000000000\n(漢/あいう)", kOutside},
        ScriptCase{"a_reading_far_outside_is_not_drawn", "", "rubyon 13,13\nlocate 100000000,0\n(/あい)\nmov %1,1",
                   "%1=1\n"},
        ScriptCase{"the_smallest_clickstr_margin", "clickstr \"。\",-2147483648", "あ。\nmov %1,1", "%1=1\n",
                   "wait click 1 1\n"},
        ScriptCase{"the_smallest_linepage2_margin", "linepage2 -2147483648", "あ\nmov %1,1", "%1=1\n", "wait click 1 1\n"},
        ScriptCase{"a_shadow_far_away", "shadedistance 2147483647,2147483647", "あ\ntexthide\ntextshow\nmov %1,1",
                   "%1=1\n"},
        ScriptCase{"a_window_to_the_largest_corner", "",
                   "setwindow 0,0,3,4,26,26,0,2,0,0,0,#999999,0,0,2147483647,2147483647\n"
                   "あ\ntexthide\ntextoff\ntexton\ntextclear\nmov %1,1",
                   "%1=1\n"}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
