/*
 * Checks on literal command lines how splitPipeline divides a line into stages with their
 * redirections, and how readForCommand parses a loop whose variable substituteForVariable then
 * replaces.
 */
#include "dos/for_command.h"

#include <gtest/gtest.h>

#include "dos/redirection.h"

namespace quorvel::platform {
namespace {

using Words = std::vector<std::string>;

TEST(Redirection, StagesTakeTheirRedirectionsOutsideQuotes)
{
    struct Case {
        const char* line;
        std::vector<CommandStage> stages;  // none: a syntax error
    };
    // Each redirection leaves one space in the command, so "echo a " followed by two of them ends
    // in three spaces; the later one sets both output and append. An unclosed quote stays in the
    // file name, while an empty name or an empty stage refuses the whole line.
    const Case cases[] = {
        {"echo a>b", {{"echo a ", "", "b", false}}},
        {"log 1 >>d:\\pass.log", {{"log 1  ", "", "d:\\pass.log", true}}},
        {"sort<in.txt|more", {{"sort ", "in.txt", "", false}, {"more", "", "", false}}},
        {"echo \"a>b|c\" 'x<y'", {{"echo \"a>b|c\" 'x<y'", "", "", false}}},
        {"echo a > \"my log.txt\">>x", {{"echo a   ", "", "x", true}}},
        {"copy a b <\"in|put\" ", {{"copy a b   ", "in|put", "", false}}},
        {"echo a >\"half", {{"echo a  ", "", "\"half", false}}},
        {"echo > \"\"", {}},
        {"echo >", {}},
        {"echo a |", {}},
        {"| more", {}},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<CommandStage>> stages = splitPipeline(c.line);
        ASSERT_EQ(stages.has_value(), !c.stages.empty()) << c.line;
        if (!stages) continue;
        // A differing count must stop the test here, since the loop indexes the expected stages by
        // the parsed count.
        ASSERT_EQ(stages->size(), c.stages.size()) << c.line;
        for (std::size_t i = 0; i < stages->size(); ++i) {
            EXPECT_EQ((*stages)[i].command, c.stages[i].command) << c.line;
            EXPECT_EQ((*stages)[i].input, c.stages[i].input) << c.line;
            EXPECT_EQ((*stages)[i].output, c.stages[i].output) << c.line;
            EXPECT_EQ((*stages)[i].append, c.stages[i].append) << c.line;
        }
    }
}

TEST(ForCommand, ReadsTheFormOrRefusesIt)
{
    // IN is matched in either case and needs no space before the parenthesis.
    std::optional<ForCommand> loop = readForCommand(" %f IN(a.out,*.pul b) do del %f");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->variable, "%f");
    // Commas and spaces both separate items, and a wildcard stays unexpanded.
    EXPECT_EQ(loop->items, (Words{"a.out", "*.pul", "b"}));
    EXPECT_EQ(loop->command, "del %f");
    // Matching is case-sensitive and needs no word end: %F stays, while %ff becomes xf.
    EXPECT_EQ(substituteForVariable("echo %f %F %ff", "%f", "x"), "echo x %F xf");
    for (const char* bad : {"", "%f", "%ff in (a) do x", "f in (a) do x", "%f in a do x", "%f in (a do x",
                            "%f in (a) x", "%f in (a) do", "%% in (a) do x"})
        EXPECT_FALSE(readForCommand(bad)) << bad;
}

}  // namespace
}  // namespace quorvel::platform
