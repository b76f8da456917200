/*
 * Checks how one line of a quoted, comma-separated directory file becomes a record, and how the
 * records whose destination contains a callsign are gathered from a whole file. Parsing is tested
 * on single lines, gathering on files in a scratch folder.
 */
#include <gtest/gtest.h>

#include "newmail/directory_file.h"
#include "support/scratch_dir.h"

namespace quorvel::newmail {
namespace {

TEST(DirectoryFile, FieldsOneThreeFiveAndSevenCutToTheirWidths)
{
    // The number is cut to 7 characters and the sender to 9, so each loses its last one here.
    DirectoryRecord r =
        parseDirectoryLine("\"12345678\",\"x\",\"SENDER1234\",\"y\",\"N0ABC W1AW\",\"z\",\"A title\",\"0\",\"more\"");
    EXPECT_EQ(r.fileNumber, "1234567");
    EXPECT_EQ(r.sender, "SENDER123");
    EXPECT_EQ(r.destination, "N0ABC W1AW");
    EXPECT_EQ(r.title, "A title");

    std::string longTitle(150, 't');
    r = parseDirectoryLine("\"1\",\"\",\"S\",\"\",\"D\",\"\",\"" + longTitle + "\"");
    EXPECT_EQ(r.title, std::string(99, 't'));  // the last field runs to the closing quote
    EXPECT_EQ(r.sender, "S");
}

TEST(DirectoryFile, MalformedLinesLeaveFieldsEmpty)
{
    EXPECT_EQ(parseDirectoryLine("no quotes at all, N0ABC").destination, "");
    EXPECT_EQ(parseDirectoryLine("\"1\",2,\"N0ABC\"").sender, "");  // an unquoted field ends the line's fields
    EXPECT_EQ(parseDirectoryLine("\"").fileNumber, "");
    // The explicit length keeps the zero byte in the string, where a plain literal would end at
    // N0; 25 bytes reach to the end of the sixth field.
    DirectoryRecord r = parseDirectoryLine(std::string("\"1\",\"\",\"S\",\"\",\"N0\0ABC\",\"\",\"T\"", 25));
    EXPECT_EQ(r.destination, "N0");  // text ends at a zero byte
}

std::string csvLine(const std::string& number, const std::string& destination)
{
    return "\"" + number + "\",\"0\",\"SENDER\",\"0\",\"" + destination + "\",\"0\",\"Title " + number + "\"\r\n";
}

TEST(DirectoryFile, KeepsLinesWhoseDestinationHoldsTheCallsign)
{
    testing::ScratchDir dir;
    dir.write("pb/ao16/prc_dl1.csv", csvLine("1", "N0ABC") + csvLine("2", "W1AW N0ABC") + csvLine("3", "N0ABCD") +
                                         csvLine("4", "n0abc") + csvLine("5", "W1AW") + "\r\n" + csvLine("6", "N0ABC"));
    std::vector<DirectoryRecord> records;
    // The DOS name in capitals has to find the small-letter file, and the 3 is stored in each
    // record.
    readMatchingRecords("PB\\AO16\\PRC_DL1.CSV", "N0ABC", 3, records);
    ASSERT_EQ(records.size(), 3u);  // two calls in one field, a longer call; not small letters; stops at the empty line
    EXPECT_EQ(records[0].fileNumber, "1");
    EXPECT_EQ(records[1].fileNumber, "2");
    EXPECT_EQ(records[2].fileNumber, "3");
    EXPECT_EQ(records[2].satellite, 3);

    // A missing file adds nothing and leaves the records gathered before as they were.
    readMatchingRecords("PB\\NONE\\PRC_DL1.CSV", "N0ABC", 4, records);
    EXPECT_EQ(records.size(), 3u);
}

}  // namespace
}  // namespace quorvel::newmail
