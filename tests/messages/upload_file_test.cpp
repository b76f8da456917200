// The upload header's bytes and the upload file, read back by the PFH
// reader of pfh_reader.h (written from the published header definition).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "messages/message_writer.h"
#include "messages/upload_header.h"
#include "support/fakes.h"
#include "support/pfh_reader.h"
#include "support/scratch_dir.h"

namespace quorvel::messages {
namespace {

constexpr std::int32_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC

// One header item is its id in two bytes, low byte first, a length byte, then the data: item(0x10,
// "G0XYZ") gives 10 00 05 and the five letters. The length has one byte, so data must stay below
// 256 bytes.
std::string item(int id, const std::string& data)
{
    return std::string{static_cast<char>(id & 0xFF), static_cast<char>(id >> 8), static_cast<char>(data.size())} + data;
}

// Gives the low bytes of value, least significant first: le(0x0102, 2) is 02 01. The width may be
// at most 4, since shifting a 32-bit value by 32 is undefined.
std::string le(std::uint32_t value, int width)
{
    std::string bytes;
    for (int k = 0; k < width; ++k) bytes.push_back(static_cast<char>(value >> (8 * k)));
    return bytes;
}

// Compares the whole header byte for byte with one built by hand, so a change of order, length or
// fill shows. Items with no value yet still take their full width in blanks or zeros, and an item
// of id 0 and length 0 closes the list.
TEST(UploadHeader, ItemsInTableOrderWithTheirLengthsAndFillBytes)
{
    MessageValues values{"N0ABC", "Hi", "kw", "2"};
    UploadHeader header = buildUploadHeader({values, "G0XYZ", kCompressionPkzip, 13, "142530.zip", kNow});
    std::string expected = std::string("\xAA\x55", 2) + item(0x01, le(0, 4)) + item(0x02, "        ") +
                           item(0x03, "   ") + item(0x04, le(0, 4)) + item(0x05, le(kNow, 4)) + item(0x06, le(0, 4)) +
                           item(0x07, le(0, 1)) + item(0x08, le(13, 1)) + item(0x09, le(0, 2)) + item(0x0A, le(0, 2)) +
                           item(0x0B, le(0, 2)) + item(0x10, "G0XYZ") + item(0x11, "      ") + item(0x12, le(0, 4)) +
                           item(0x13, le(0, 1)) + item(0x14, "N0ABC") + item(0x15, "      ") + item(0x16, le(0, 4)) +
                           item(0x17, le(kNow + 172800, 4)) + item(0x18, le(0, 1)) + item(0x19, le(2, 1)) +
                           item(0x22, "Hi") + item(0x23, "kw") + item(0x26, "142530.zip") + std::string(3, '\0');
    EXPECT_EQ(header.bytes, expected);
    // The fields filled in later: the data bytes of items 04h, 09h, 0Ah and 0Bh.
    EXPECT_EQ(header.fileSizeAt, 2u + 7 + 11 + 6 + 3);
    // The file size's data starts at 29. Its 4 bytes, items 05h to 08h with 7, 7, 4 and 4 bytes
    // (the first sum's steps work the same way) and 3 bytes of id and length lead to 58; the next
    // two places each lie 2 data and 3 leading bytes further on, at 63 and 68.
    EXPECT_EQ(header.bodyChecksumAt, header.fileSizeAt + 4 + 7 + 7 + 4 + 4 + 3);
    EXPECT_EQ(header.headerChecksumAt, header.bodyChecksumAt + 5);
    EXPECT_EQ(header.bodyOffsetAt, header.headerChecksumAt + 5);
}

TEST(UploadHeader, OptionalItemsFollowTheirValues)
{
    struct Case {
        MessageValues values;
        int compression, fileType;
        std::vector<int> extraIds;  // after the compression type, before the user file name
    };
    const Case cases[] = {
        {{"N0ABC", "", "", "2"}, 0, 0, {}},                // no title, keywords or descriptions
        {{"N0ABC", "", "kw", "2"}, 0, 255, {0x23, 0x24}},  // file type 255 describes the file
        {{"N0ABC", "T", "kw", "2"}, 255, 0, {0x22, 0x23, 0x25}},
        {{"N0ABC", "T", "", "2"}, 255, 255, {0x22}},  // empty descriptions are not written
    };
    for (const Case& c : cases) {
        UploadHeader header = buildUploadHeader({c.values, "G0XYZ", c.compression, c.fileType, "x.msg", kNow});
        auto file = pfh::read(header.bytes);
        ASSERT_TRUE(file);
        std::vector<int> ids = file->ids();
        // Cuts off the 21 ids 01h to 0Bh and 10h to 19h, and the closing 26h, so that only the ids
        // that depend on the values remain.
        std::vector<int> tail(ids.begin() + 21, ids.end() - 1);
        EXPECT_EQ(tail, c.extraIds) << c.values.title << "/" << c.values.keywords;
        EXPECT_EQ(file->text(0x10), "G0XYZ");
        EXPECT_EQ(file->text(0x14), "N0ABC");
        if (c.fileType == 255 && !c.values.keywords.empty()) {
            EXPECT_EQ(file->text(0x24), c.values.keywords);
        }
        if (c.compression == 255 && !c.values.keywords.empty()) {
            EXPECT_EQ(file->text(0x25), c.values.keywords);
        }
    }
}

TEST(UploadHeader, ExpireTimeCountsDaysFromTheCreateTime)
{
    // The first entry names std::pair so that the list's type can be deduced; the others need only
    // braces. Days that are no number, such as "x", count as 0.
    for (auto [days, expire] : {std::pair{"2", kNow + 172800}, {"0", kNow}, {"30", kNow + 30 * 86400}, {"x", kNow}}) {
        MessageValues values{"N0ABC", "", "", days};
        auto file = pfh::read(buildUploadHeader({values, "G0XYZ", 0, 0, "x.msg", kNow}).bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->number(0x17), static_cast<std::uint32_t>(expire)) << days;
        EXPECT_EQ(file->number(0x05), static_cast<std::uint32_t>(kNow));
    }
}

// Runs writeMessageFile on a scratch folder with scripted devices. Members are built in the order
// they stand, so clock and screen must come before the keyboard, speaker and host that take them.
class UploadFile : public ::testing::Test {
protected:
    int write(const std::string& body, const std::string& upload, int compression = 0, int fileType = 0)
    {
        keyboard.typeKey(' ');  // for an error box
        int result = writeMessageFile(host, style, {values, "G0XYZ", body, upload, compression, fileType});
        return result;
    }
    bool shown(const std::string& text) const { return keyboard.shown(text); }

    testing::ScratchDir dir;
    testing::FakeClock clock{kNow};
    testing::HeadlessScreen screen;
    struct Keyboard : testing::ScriptedKeyboard {
        Keyboard(testing::FakeClock& c, platform::Screen& s) : ScriptedKeyboard(c), screen(s) {}
        // Keeps the screen's text at the moment a key is asked for, while a box is still up. The
        // shots add up, so a check after a second write also sees the first one's box.
        int readKey() override
        {
            shots += testing::screenText(screen);
            return ScriptedKeyboard::readKey();
        }
        bool shown(const std::string& text) const { return shots.find(text) != std::string::npos; }
        platform::Screen& screen;
        std::string shots;
    } keyboard{clock, screen};
    testing::RecordingSpeaker speaker{clock};
    testing::RecordingCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    console::ConsoleStyle style;
    MessageValues values{"N0ABC", "Title", "kw", "2"};
};

TEST_F(UploadFile, HeaderThenBodyWithEveryFieldFilledIn)
{
    dir.write("142530.zip", std::string("\x01\x02\xFF", 3));
    // Serves only to create the folder, since a write into a missing folder fails.
    dir.write("PB/SO50/keep", "");
    ASSERT_EQ(write("142530.zip", "pb\\so50\\142530.out", kCompressionPkzip, 12), 0);
    std::string bytes = dir.read("PB/SO50/142530.out");
    auto file = pfh::read(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, std::string("\x01\x02\xFF", 3));
    // The byte FFh has to count as 255; taken as a signed char it would be -1 and the sum 2.
    EXPECT_EQ(file->number(0x09), 0x0102u);  // body checksum: 1 + 2 + 255
    EXPECT_EQ(file->number(0x04), bytes.size());
    EXPECT_EQ(file->number(0x0B), file->headerLength);
    EXPECT_EQ(file->number(0x0A), pfh::headerChecksum(bytes, *file));
    EXPECT_EQ(file->number(0x05), static_cast<std::uint32_t>(kNow));
    EXPECT_EQ(file->number(0x17), static_cast<std::uint32_t>(kNow + 172800));
    EXPECT_EQ(file->number(0x19), 2u);
    EXPECT_EQ(file->number(0x08), 12u);
    EXPECT_EQ(file->text(0x26), "142530.zip");  // the body's name as handed over
    EXPECT_EQ(file->text(0x22), "Title");
    EXPECT_EQ(file->text(0x23), "kw");
    EXPECT_EQ(file->find(0x24), nullptr);
}

TEST_F(UploadFile, ALargeBodyAndAnOldUploadReplaced)
{
    std::string body;
    // Steps of 7 reach all 256 byte values, and 1000 such bytes add up to more than 65535, so the
    // 16-bit checksum has to wrap.
    for (int k = 0; k < 1000; ++k) body.push_back(static_cast<char>(k * 7));
    dir.write("m.msg", body);
    // Longer than the new header and body together, so leftover bytes of the old file would show
    // up as extra body.
    dir.write("m.out", std::string(5000, 'x'));
    ASSERT_EQ(write("m.msg", "m.out"), 0);
    std::string bytes = dir.read("m.out");
    auto file = pfh::read(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, body);
    EXPECT_EQ(file->number(0x09), pfh::sum16(body));
    EXPECT_EQ(file->number(0x0A), pfh::headerChecksum(bytes, *file));
}

TEST_F(UploadFile, MissingBodyOrUnwritableFolderShowTheirBoxes)
{
    EXPECT_EQ(write("gone.msg", "gone.out"), 1);
    EXPECT_TRUE(shown("Error opening gone.msg for input,"));
    EXPECT_TRUE(shown("message aborted"));
    EXPECT_FALSE(dir.exists("gone.out"));

    dir.write("m.msg", "text");
    EXPECT_EQ(write("m.msg", "nofolder\\m.out"), 1);
    EXPECT_TRUE(shown("Error opening nofolder\\m.out for output,"));
    EXPECT_EQ(dir.read("m.msg"), "text");
}

// A disk that fills up: a file-size limit on a child process (the test's own
// files stay unlimited). No upload file is left for an uploader to send, nor
// its hidden temporary; an old one of that name stays as it was.
TEST_F(UploadFile, WriteErrorShowsItsBoxAndLeavesNoUploadFile)
{
    dir.write("m.msg", std::string(4000, 'b'));
    dir.write("old.out", "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // At the limit the signal would end the child; once it is ignored, the write itself fails
        // and the writer can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        int fresh = write("m.msg", "m.out");
        int replacing = write("m.msg", "old.out");
        // A failed expectation in the child would not reach the parent, so the exit code carries
        // the verdict. _exit also skips destructors, which keeps the child from cleaning up the
        // folder the parent still checks.
        _exit(fresh == 1 && replacing == 1 && shown("Error writing m.out for output,") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path().filename().string());
    // The iterator also lists names that begin with a dot, so a hidden temporary left behind would
    // break this comparison.
    EXPECT_EQ(left, (std::set<std::string>{"m.msg", "old.out"}));
    EXPECT_EQ(dir.read("old.out"), "old");
    EXPECT_EQ(dir.read("m.msg").size(), 4000u);
}

}  // namespace
}  // namespace quorvel::messages
