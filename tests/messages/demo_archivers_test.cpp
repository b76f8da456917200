// The demo station's pkzip.bat and lha.bat run by the real command
// interpreter behind key m: Debian's zip stands in for PKZIP, and with no
// LHA archiver on the PATH the automatic choice takes PKZIP.
#include <gtest/gtest.h>

#include <filesystem>

#include "dos/command_interpreter.h"
#include "host/keyboard.h"
#include "support/command_test_support.h"
#include "support/missing_tool.h"
#include "support/pfh_reader.h"

namespace quorvel::messages {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t k142530 = 1699971930;  // 2023-11-14 14:25:30 UTC

class DemoArchivers : public testing::CommandFixture {
protected:
    DemoArchivers()
    {
        clock.set(k142530);
        fs::path demo = fs::path(QUORVEL_SOURCE_DIR) / "examples/station";
        for (const char* name : {"pkzip.bat", "lha.bat", "dosarc"}) fs::copy_file(demo / name, dir.path() / name);
        // A PATH with the shell and zip alone: no LHA archiver.
        fs::create_directory(dir.path() / "bin");
        for (const char* program : {"bash", "zip"})
            if (fs::path found = "/usr/bin/" + std::string(program); fs::exists(found))
                fs::create_symlink(found, dir.path() / "bin" / program);
        scheduler::SatellitePriority so50;
        so50.satName = "SO-50";
        so50.directory = "pb\\so50";
        station.priorities.entries = {so50};
        station.config.editor = "rem";  // the text stays as composed
        station.config.compressor = "a";
        station.config.compressionThreshold = 10;
        dir.write("pb/so50/README.txt", "");
        dir.write("Enclosed.TXT", std::string(3000, 'e'));
        commands.onRun = [this](const std::string& line) { return interpreter.run(line); };
    }

    testing::ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    std::FILE* output = std::tmpfile();
    platform::CommandInterpreter interpreter{output, nullptr};
    ~DemoArchivers() override { std::fclose(output); }
};

TEST_F(DemoArchivers, MissingLzhCountsAsHugeAndPkzipIsChosen)
{
    QUORVEL_SKIP_IF_MISSING(!fs::exists("/usr/bin/zip"), "zip is not installed (scripts/install-deps)");
    keyboard.type("1N0ABC\rT\rkw\r\r");
    keyboard.typeKey(platform::key::kF6);
    keyboard.type("enclosed.txt\r");
    keyboard.typeKey(platform::key::kF2);
    keyboard.typeKey(' ');  // the result box
    keyboard.type("\r");    // file type: the default
    press('m');
    EXPECT_TRUE(keyboard.shown("LHARC:   142530.lzh - 1410065407 bytes"));
    EXPECT_TRUE(keyboard.shown("Sending file 142530.zip (type 2)"));
    auto file = pfh::read(dir.read("pb/so50/142530.out"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body.substr(0, 4), std::string("PK\x03\x04", 4));  // a zip archive
    EXPECT_NE(file->body.find("142530.msg"), std::string::npos);
    EXPECT_NE(file->body.find("Enclosed.TXT"), std::string::npos);
    EXPECT_EQ(file->number(0x19), 2u);
    EXPECT_EQ(file->number(0x08), 12u);
    // The clean-up really ran: message and archive deleted, the enclosure kept.
    EXPECT_FALSE(dir.exists("142530.msg"));
    EXPECT_FALSE(dir.exists("142530.zip"));
    EXPECT_TRUE(dir.exists("Enclosed.TXT"));
}

}  // namespace
}  // namespace quorvel::messages
