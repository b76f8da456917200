// Key m on the demo station in a real terminal (a tmux pane): a message
// with an enclosure, written by a stand-in editor and packed by the demo's
// pkzip.bat (Debian's zip behind it), lands in SO-50's message folder as an
// upload file that the PFH reader of the message tests reads back; the main
// screen is back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/child_scripts.h"
#include "support/missing_tool.h"
#include "support/pfh_reader.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kStart = 1791288000;  // 2026-10-06 12:00:00 UTC, an hour before the demo's first pass

TEST(MessageCompose, KeyMSendsAnEnclosureZippedIntoTheSatellitesFolder)
{
    QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
    QUORVEL_SKIP_IF_MISSING(!fs::exists("/usr/bin/zip"), "zip is not installed (scripts/install-deps)");
    testing::ScratchDir scratch;
    const fs::path station = scratch.path() / "station";
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "examples/station", station, fs::copy_options::recursive);
    // Appended to the copied settings, so the demo's other lines stay in the file; the copy has to
    // end in a line break for editor= to start a line of its own.
    scratch.write("station/quorvel.cfg", scratch.read("station/quorvel.cfg") + "editor=fakeed\r\ncompressor=zip\r\n");
    scratch.write("station/notes.txt", "Enclosed notes.\n");
    testing::writeScript(scratch, "station/fakeed", "echo 'Typed in the editor.' >> \"$1\"\n");

    std::ostringstream lines;
    lines << "cd '" << station.string() << "'\n"
          << "export PATH='" << QUORVEL_BIN_DIR << "':\"$PATH\" TZ=UTC QUORVEL_START=@" << kStart << "\n"
          << "quorvel";
    auto tmux = testing::runInPane(scratch.path(), lines.str());
    ASSERT_TRUE(tmux);
    // Keys sent too early could land in the box before, so nothing is typed until the text shows.
    // False means it did not show, and the assertion then prints the screen.
    auto typeAfter = [&](const std::string& shown, std::vector<std::string> keys) {
        if (!testing::paneShows(*tmux, shown)) return false;
        for (const std::string& k : keys) tmux->sendKeys(k);
        return true;
    };
    ASSERT_TRUE(typeAfter("compose <M>essage", {"m"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("2 - so-50", {"2"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Destination Address:", {"N0ABC", "Enter"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Message Title:", {"Demo", "Enter"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Key words:", {"test", "Enter"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Expire time in days", {"Enter"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("F6:Filename", {"F6"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Enter filename?", {"NOTES.TXT", "Enter"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("F6:Filename = NOTES.TXT", {"F2"})) << tmux->capture();
    ASSERT_TRUE(typeAfter("Enter file type number", {"Enter"})) << tmux->capture();

    fs::path upload;
    // The .out file alone is not enough: for an upload X.out the wait goes on until X.zip is gone
    // from the station folder too.
    ASSERT_TRUE(testing::eventually([&] {
        for (const auto& entry : fs::directory_iterator(station / "pb/so50"))
            if (entry.path().extension() == ".out") upload = entry.path();
        return !upload.empty() && !fs::exists(station / (upload.stem().string() + ".zip"));
    })) << tmux->capture();
    ASSERT_TRUE(testing::paneShows(*tmux, "compose <M>essage")) << tmux->capture();

    std::string bytes = scratch.read("station/pb/so50/" + upload.filename().string());
    auto file = messages::pfh::read(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->number(0x0A), messages::pfh::headerChecksum(bytes, *file));
    EXPECT_EQ(file->number(0x09), messages::pfh::sum16(file->body));
    EXPECT_EQ(file->number(0x04), bytes.size());
    // A zip archive opens with these four bytes. It keeps its file names uncompressed, so the two
    // searches below work on the packed body.
    EXPECT_EQ(file->body.substr(0, 4), std::string("PK\x03\x04", 4));
    // NOTES.TXT was typed, but the archive must hold the name as it is on the disk.
    EXPECT_NE(file->body.find("notes.txt"), std::string::npos);
    EXPECT_NE(file->body.find(upload.stem().string() + ".msg"), std::string::npos);
    EXPECT_EQ(file->text(0x26), upload.stem().string() + ".zip");
    EXPECT_EQ(file->text(0x14), "N0ABC");
    EXPECT_EQ(file->text(0x22), "Demo");
    EXPECT_EQ(file->number(0x19), 2u);
    EXPECT_EQ(file->number(0x08), 12u);
    EXPECT_FALSE(fs::exists(station / (upload.stem().string() + ".msg")));  // deleteMsgSource
    tmux->sendKeys("x");
}

}  // namespace
}  // namespace quorvel
