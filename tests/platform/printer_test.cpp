// The printer stream: a file to append to, a command fed on its standard
// input (started without a shell), and the failures the listing reports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/printer.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::ScratchDir;

bool printJob(Printer& printer, std::string_view text, std::string* why)
{
    if (!printer.open(why)) return false;
    printer.write(text);
    return printer.close(why);
}

TEST(PrinterStream, FileFormAppendsEveryJob)
{
    ScratchDir dir;
    PrinterStream printer(">  listing.txt");
    std::string why;
    ASSERT_TRUE(printJob(printer, "first\r\n", &why)) << why;
    ASSERT_TRUE(printJob(printer, "second\r\n", &why)) << why;
    EXPECT_EQ(dir.read("listing.txt"), "first\r\nsecond\r\n");
}

TEST(PrinterStream, CommandGetsTheTextOnItsInput)
{
    ScratchDir dir;
    // Arguments are split at blanks; "a;b" stays one word, as no shell sees it.
    PrinterStream printer("dd   of=a;b status=none");
    std::string why;
    ASSERT_TRUE(printJob(printer, "path line\r\n", &why)) << why;
    EXPECT_EQ(dir.read("a;b"), "path line\r\n");
}

TEST(PrinterStream, FailuresComeWithAReason)
{
    ScratchDir dir;
    struct Case {
        const char* target;
        bool opens;
        std::size_t bytes;  // written before the close
        const char* reason;
    } cases[] = {
        {"quorvel-no-such-printer -P x", false, 0, "quorvel-no-such-printer: No such file or directory"},
        {">", false, 0, "no file named after \">\""},
        {"   ", false, 0, "no printer command"},
        {"> missing/folder/out.txt", false, 0, "missing/folder/out.txt: No such file or directory"},
        {"false", true, 0, "false ended with exit code 1"},
        // More than a pipe holds, to a command that reads nothing: the write
        // fails instead of ending the program with SIGPIPE.
        {"false", true, 1 << 20, "false: Broken pipe"},
    };
    for (const Case& c : cases) {
        PrinterStream printer(c.target);
        std::string why;
        EXPECT_EQ(printer.open(&why), c.opens) << c.target;
        if (c.opens) {
            printer.write(std::string(c.bytes, 'x'));
            EXPECT_FALSE(printer.close(&why)) << c.target;
        }
        EXPECT_EQ(why.substr(0, std::string(c.reason).size()), c.reason) << c.target;
    }
}

TEST(PrinterStream, ConfiguredByQuorvelPrinter)
{
    unsetenv("QUORVEL_PRINTER");
    EXPECT_EQ(configuredPrinter(), "lpr");
    setenv("QUORVEL_PRINTER", "", 1);
    EXPECT_EQ(configuredPrinter(), "lpr");
    setenv("QUORVEL_PRINTER", ">prn.txt", 1);
    EXPECT_EQ(configuredPrinter(), ">prn.txt");
    unsetenv("QUORVEL_PRINTER");
}

}  // namespace
}  // namespace quorvel::platform
