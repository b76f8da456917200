/*
 * Checks the mapping from CP437 codes to Unicode, glyph by glyph and for whole texts, and that
 * each glyph takes one screen column.
 */
#include "textmode/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include "support/missing_tool.h"

namespace quorvel::platform {
namespace {

TEST(Cp437, SpotChecksOfTheTable)
{
    const std::pair<int, char32_t> cases[] = {
        {0, U' '},   {1, U'☺'},   {24, U'↑'},  {25, U'↓'},  {26, U'→'},  {27, U'←'},       {65, U'A'},  {126, U'~'},
        {127, U'⌂'}, {128, U'Ç'}, {155, U'¢'}, {176, U'░'}, {179, U'│'}, {186, U'║'},      {187, U'╗'}, {188, U'╝'},
        {196, U'─'}, {200, U'╚'}, {201, U'╔'}, {205, U'═'}, {218, U'┌'}, {219, U'█'},      {225, U'ß'}, {227, U'π'},
        {244, U'⌠'}, {245, U'⌡'}, {248, U'°'}, {250, U'·'}, {254, U'■'}, {255, U'\u00A0'},
    };
    for (auto [code, expected] : cases)
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), expected) << "code " << code;
}

TEST(Cp437, EveryCodeHasItsOwnSingleColumnGlyph)
{
    // Starts at 1 because code 0 maps to the same blank as code 32; 255 stays distinct as the
    // no-break space.
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) seen.insert(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(seen.size(), 255u);  // only 0 shares its blank with 32

    // wcwidth measures by the current LC_CTYPE, so without a UTF-8 locale the widths of non-ASCII
    // glyphs would mean nothing.
    QUORVEL_SKIP_IF_MISSING(!std::setlocale(LC_CTYPE, "C.UTF-8"), "no UTF-8 locale to measure glyph widths");
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(code)))), 1)
            << "code " << code;
    // The locale is global to the process and would otherwise carry over into later tests.
    std::setlocale(LC_CTYPE, "C");
}

// CR and LF have glyphs of their own in CP437, but in a text they must pass through as controls.
TEST(Cp437, TextToUtf8KeepsLineControls) { EXPECT_EQ(cp437ToUtf8("\r\n\xC9\xCD\xBB x\xF8"), "\r\n╔═╗ x°"); }

}  // namespace
}  // namespace quorvel::platform
