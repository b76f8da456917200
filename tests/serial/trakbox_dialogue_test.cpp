// The TrakBox dialogues against a simulated TrakBox: the bytes it receives,
// byte for byte, on the main path and when it answers wrongly or not at all.
#include <regex>

#include "serial/trakbox_link.h"
#include "serial_fixture.h"

namespace quorvel::testing {
namespace {

using serial::TrakBox;

class TrakBoxDialogue : public SerialFixture {
protected:
    TrakBox box() { return TrakBox(host, style, config); }
};

constexpr char kCtrlZ = 0x1A;

TEST_F(TrakBoxDialogue, KepsUploadSendsTheMenuKeysTheElementFileAndFreqDat)
{
    scratch.write("keps.txt", "AO-7\r\n1 07530U\r\n");
    scratch.write("freq.dat", "AO-7 145.950\n");
    peer.on(kTopMenu, "TrakBox main menu\r\n");
    peer.on("3", "Database\r\n");
    peer.on("3", "Keplerian data\r\n");
    peer.on("y", "Replace all? y\r\n");
    peer.on("n", "Upload Kepele now, end with ^Z\r\n");
    peer.on(std::string(1, kCtrlZ), "Upload freq/mode now\r\n");
    peer.on(std::string(1, kCtrlZ), "Done\r\n");
    peer.on("q", "TrakBox main menu\r\n");
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    EXPECT_EQ(received(), kTopMenu + "33yn" + "AO-7\r1 07530U\r" + kCtrlZ + "AO-7 145.950\r" + "\r" + kCtrlZ + "q");
    EXPECT_TRUE(peer.scriptDone());
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(shown().find("Updating TrakBox Keps from keps.txt"), std::string::npos);
    EXPECT_NE(shown().find("Upload Kepele now"), std::string::npos);  // the TrakBox's lines echoed
}

TEST_F(TrakBoxDialogue, KepsUploadInVerboseFormAsksForTheOtherForm)
{
    scratch.write("keps.txt", "x\n");
    peer.on(kTopMenu + "33y", "");
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "keps.txt", false);
    EXPECT_EQ(peer.received.substr(0, 7), kTopMenu + "33ya");
}

TEST_F(TrakBoxDialogue, ATrakBoxThatNeverSaysUploadKepeleIsLedBackToItsTopMenu)
{
    scratch.write("keps.txt", "AO-7\n");
    peer.on("n", "Unknown command\r\n");
    TrakBox b = box();
    std::int64_t start = fake.clock.milliseconds();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    EXPECT_EQ(received(), kTopMenu + "33yn" + kCtrlZ + kCtrlZ + "q");
    EXPECT_NE(shown().find("Keplerian upload aborted, improper TrakBox response"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
    // Five silences of 18 ticks, the notice, the boxes and the waits: bounded.
    EXPECT_LT(fake.clock.milliseconds() - start, 20000);
}

TEST_F(TrakBoxDialogue, AMissingElementFileStillLeadsTheTrakBoxOut)
{
    peer.on("n", "Upload Kepele now\r\n");
    peer.on(std::string(1, kCtrlZ), "Upload freq/mode now\r\n");
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "nokeps.txt", true);
    EXPECT_EQ(received(), kTopMenu + "33yn" + kCtrlZ + kCtrlZ + "q");
    EXPECT_NE(shown().find("Error could not open nokeps.txt, upload aborted"), std::string::npos);
    EXPECT_NE(shown().find("freq.dat upload aborted, bad keplerian file"), std::string::npos);
}

TEST_F(TrakBoxDialogue, AnElementLineOf140CharactersGoesOutInTwoPieces)
{
    std::string line(140, 'A');
    scratch.write("keps.txt", line + "\r\n");
    scratch.write("freq.dat", "");
    peer.on("n", "Upload Kepele now\r\n");
    peer.on(std::string(1, kCtrlZ), "Upload freq/mode now\r\n");
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    EXPECT_EQ(peer.received.substr(7, 142), std::string(140, 'A') + "\r" + kCtrlZ);
}

TEST_F(TrakBoxDialogue, StationDataUpload)
{
    scratch.write("station.dat", "W1AW\nGrid FN31\n");
    peer.on(kTopMenu, "main\r\n");
    peer.on("4", "Setup\r\n");
    peer.on("2", "Upload Station data now\r\n");
    peer.on(std::string(2, kCtrlZ), "Saved\r\n");
    peer.on("q", "main\r\n");
    TrakBox b = box();
    serial::uploadStationData(b);
    EXPECT_EQ(received(), kTopMenu + "42" + "W1AW\rGrid FN31\r" + "\r" + kCtrlZ + kCtrlZ + "q");
    EXPECT_TRUE(peer.scriptDone());
}

TEST_F(TrakBoxDialogue, StationDataUploadWithoutTheFileOrThePrompt)
{
    peer.on("2", "Upload Station data now\r\n");
    TrakBox b = box();
    serial::uploadStationData(b);  // no station.dat
    EXPECT_EQ(received(), kTopMenu + "42" + "\r" + kCtrlZ + kCtrlZ + "q");
    EXPECT_NE(shown().find("station.dat upload aborted, bad file"), std::string::npos);

    std::size_t before = received().size();
    serial::uploadStationData(b);  // the TrakBox now stays silent
    EXPECT_EQ(received().substr(before), kTopMenu + "42" + kCtrlZ + kCtrlZ + "q");
    EXPECT_NE(shown().find("station.dat upload aborted, improper TrakBox response"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TimeIsSentAsTwoDigitFieldsInUtc)
{
    peer.on("5", "Enter date and time for Real Time clock\r\n");
    TrakBox b = box();
    serial::setTrakBoxTime(b);
    ASSERT_EQ(peer.received.substr(0, 5), kTopMenu + "5\r");
    std::string time = peer.received.substr(5);
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\r\r)"))) << time;
}

TEST(TrakBoxTimeText, ZerosFillEveryFieldButTheBlankBetween)
{
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    for (Case c : {Case{946684800, "00/01/01 00:00:00\r"}, Case{1109912767, "05/03/04 05:06:07\r"},
                   Case{915148799, "98/12/31 23:59:59\r"}, Case{2147483647, "38/01/19 03:14:07\r"}})
        EXPECT_EQ(serial::trakBoxTimeText(c.seconds), c.text);
}

TEST_F(TrakBoxDialogue, TimeUpdateWithoutThePrompt)
{
    peer.on("5", "Something else\r\n");
    TrakBox b = box();
    serial::setTrakBoxTime(b);
    EXPECT_EQ(received(), kTopMenu + "5" + kCtrlZ + "q");
    EXPECT_NE(shown().find("Time update aborted, improper TrakBox response"), std::string::npos);
}

TEST_F(TrakBoxDialogue, ParkSendsAzimuthAndElevationAndShowsTheSecondsOnceWithNoneAllowed)
{
    peer.on("qq\r", "Select an option\r\n");
    peer.on("8", "Rotor menu\r\n");
    peer.on("2", "Azimuth: ");
    peer.on("270\r", "Elevation: ");
    peer.on("10\r", "Moving\r\n");
    TrakBox b = box();
    serial::parkTrakBox(b, 270, 10, 0);
    EXPECT_EQ(received(), "\r\r\rqq\r82270\r10\r\rq");
    std::string all = shown();
    EXPECT_NE(all.find("Quorvel will allow 0 seconds to move rotors."), std::string::npos);
    EXPECT_NE(all.find("Seconds remaining:"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(TrakBoxDialogue, ParkCountsTheSecondsDownUntilAKey)
{
    peer.on("2", "Azimuth: ");
    peer.on("0\r", "Elevation: ");
    config.tbbaudRate = 19200;
    TrakBox b = box();
    fake.keyboard.keyAfter(30000, 'x');
    serial::parkTrakBox(b, 0, 0, 600);
    EXPECT_EQ(received(), "\r\r\rqq\r820\r0\r\rq");
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    EXPECT_LT(fake.clock.milliseconds() - 1700000000000LL, 60000);
}

TEST_F(TrakBoxDialogue, ParkWithoutTheElevationPromptLeavesTheRotorMenu)
{
    peer.on("2", "Azimuth: ");
    TrakBox b = box();
    serial::parkTrakBox(b, 90, 5, 10);
    EXPECT_EQ(received(), "\r\r\rqq\r8290\r\r\r\rq");
    EXPECT_NE(shown().find("antenna park aborted, improper TrakBox response"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TrackingTakesThePositionOfTheLaterMatchingLineAndEnables)
{
    peer.on(kTopMenu + "1", "Satellites:\r\n  3 AO-7 old\r\n 12 ao-7\r\n 13 FO-29\r\n");
    peer.on("12\r", "\n  1  [AO-7]\r\n 01:00:00 AO-7 az 100\r");
    peer.on("e", "*01:00:01 AO-7 tracking\r");  // the status line rewritten in place
    TrakBox b = box();
    serial::startTrakBoxTracking(b, "AO-7");
    EXPECT_EQ(received(), kTopMenu + "1" + "12\r" + "e" + "i");
    std::string all = shown();
    EXPECT_NE(all.find("Enabling Tracking of AO-7 in position 12"), std::string::npos);
    EXPECT_EQ(all.find("Error enabling Trakbox"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TrackingASatelliteTheTrakBoxDoesNotList)
{
    peer.on(kTopMenu + "1", "  1 AO-7\r\nRS-12\r\n");
    TrakBox b = box();
    serial::startTrakBoxTracking(b, "RS-12");  // the name begins the line: no number
    EXPECT_EQ(received(), kTopMenu + "1");
    EXPECT_NE(shown().find("Error, could not find RS-12 in TrakBox database"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TrackingThatNeverEnablesGivesUp)
{
    peer.on(kTopMenu + "1", "  7 AO-7\r\n");
    TrakBox b = box();
    serial::startTrakBoxTracking(b, "AO-7");
    EXPECT_EQ(received(), kTopMenu + "1" + "7\r" + "i");
    EXPECT_NE(shown().find("Error enabling Trakbox"), std::string::npos);
}

TEST(ListingPosition, NumberStartsFourCharactersBeforeTheName)
{
    struct Case {
        const char* line;
        int position;
    };
    for (Case c :
         {Case{" 12 AO-7", 12}, Case{"12  ao-7", 12}, Case{"  5 AO-7 (Oscar 7)", 5}, Case{"AO-7", 0},
          Case{"x12 AO-7", 0}, Case{"   AO-7", 0}, Case{"99999999 AO-7", 999}, Case{"", 0}, Case{"  1 FO-29", 0}})
        EXPECT_EQ(serial::listingPosition(c.line, "ao-7"), c.position) << c.line;
}

TEST_F(TrakBoxDialogue, StopSendsTheTopMenuKeys)
{
    TrakBox b = box();
    serial::stopTrakBoxTracking(b);
    EXPECT_EQ(received(), kTopMenu);
    EXPECT_NE(shown().find("Stopping TrakBox Tracking"), std::string::npos);
}

TEST_F(TrakBoxDialogue, AnUnsupportedBaudRateSendsNothing)
{
    config.tbbaudRate = 14400;
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    serial::stopTrakBoxTracking(b);
    peer.serve(1, 50);
    EXPECT_EQ(received(), "");
    EXPECT_NE(shown().find("Error, 14400 not a supported baud rate"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(TrakBoxDialogue, EachReplyLineWaitsOneTimeOutByBaudRate)
{
    struct Case {
        int baud;
        int ticks;
    };
    for (Case c : {Case{110, 1566}, Case{150, 1152}, Case{300, 576}, Case{600, 288}, Case{1200, 144}, Case{2400, 72},
                   Case{4800, 36}, Case{9600, 18}, Case{19200, 9}}) {
        config.tbbaudRate = static_cast<std::int16_t>(c.baud);
        TrakBox b = box();
        ASSERT_EQ(serial::openTrakBoxPort(b), 0);
        std::int64_t start = fake.clock.milliseconds();
        EXPECT_FALSE(serial::readTrakBoxLines(b, "Select", 0));  // a silent TrakBox
        EXPECT_EQ(fake.clock.milliseconds() - start, c.ticks * 55) << c.baud;
        port.close();
    }
}

TEST_F(TrakBoxDialogue, AnUnpluggedTrakBoxEndsTheDialogueWithItsBox)
{
    peer.on(kTopMenu, "main\r\n");
    peer.on("4", "");
    TrakBox b = box();
    fake.screen.onPresent = [this] {
        if (peer.scriptDone()) peer.hangUp();
    };
    serial::uploadStationData(b);
    EXPECT_NE(shown().find("station.dat upload aborted, improper TrakBox response"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace quorvel::testing
