/*
 * Checks how a DOS command tail is split into words, once by the rules for programs and once by
 * those for batch files.
 */
#include "text/command_words.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, ProgramArgumentsGroupQuotesAndBatchParametersSplitAtDosSeparators)
{
    struct Case {
        const char* tail;
        Words program;
        Words batch;
    };
    // Quotes group in both splits, but only the program split takes them off: "a  b"c becomes one
    // word without quotes there and keeps them as a batch parameter. Commas, equals signs and
    // semicolons separate only batch parameters.
    const Case cases[] = {
        {" a,b=c;d", {"a,b=c;d"}, {"a", "b", "c", "d"}},
        {" 'DIR: Up-To-Date  AUTO: Idle' +1:30",
         {"DIR: Up-To-Date  AUTO: Idle", "+1:30"},
         {"'DIR: Up-To-Date  AUTO: Idle'", "+1:30"}},
        {" \"a  b\"c 'x\"y'", {"a  bc", "x\"y"}, {"\"a  b\"c", "'x\"y'"}},
        {" don't stop", {"don't", "stop"}, {"don't", "stop"}},  // a quote without a partner is a character
        {" \"\" ''", {"", ""}, {"\"\"", "''"}},
        {"  \t ", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitProgramArguments(c.tail), c.program) << c.tail;
        EXPECT_EQ(splitBatchParameters(c.tail), c.batch) << c.tail;
    }
}

}  // namespace
}  // namespace quorvel::platform
