// The TrakBox dialogues against a simulated TrakBox: the bytes it receives,
// byte for byte, on the main path and when it answers wrongly or not at all.
#include <functional>
#include <regex>
#include <vector>

#include "serial/trakbox_link.h"
#include "serial_fixture.h"

namespace quorvel::testing {
namespace {

using serial::TrakBox;

class TrakBoxDialogue : public SerialFixture {
protected:
    // The tests set up config before they call this, so the box is built from the finished
    // settings.
    TrakBox box() { return TrakBox(host, style, config); }
};

// Ctrl-Z marks the end of an uploaded text on the line. The script steps wrap it in a std::string
// because they wait for strings.
constexpr char kCtrlZ = 0x1A;

TEST_F(TrakBoxDialogue, KepsUploadSendsTheMenuKeysTheElementFileAndFreqDat)
{
    scratch.write("keps.txt", "AO-7\r\n1 07530U\r\n");
    scratch.write("freq.dat", "AO-7 145.950\n");
    // The steps are used up in order, so the two for "3" and the two for Ctrl-Z each answer their
    // own occurrence. scriptDone() at the end shows that the dialogue came past every one of them.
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
    // Both files go out with bare carriage returns, whether their lines ended in CR LF or LF.
    // freq.dat is followed by one more carriage return before its Ctrl-Z; the element file is not.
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
    // The flag changes one key, "n" to "a". The check covers the three bytes of kTopMenu and the
    // four keys after it and stops there, because this script never gives the upload prompt and
    // what follows is the way out.
    EXPECT_EQ(peer.received.substr(0, 7), kTopMenu + "33ya");
}

TEST_F(TrakBoxDialogue, ATrakBoxThatNeverSaysUploadKepeleIsLedBackToItsTopMenu)
{
    scratch.write("keps.txt", "AO-7\n");
    peer.on("n", "Unknown command\r\n");
    TrakBox b = box();
    std::int64_t start = fake.clock.milliseconds();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    // No byte of the file may go out without the prompt, since the TrakBox would take it for menu
    // keys. The way out is the same two Ctrl-Z and "q" that close a full upload.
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
    // By the time the file turns out to be missing the TrakBox is already waiting for its text, so
    // both Ctrl-Z are still owed to it. freq.dat is skipped, and with it the extra carriage return
    // that would follow its text.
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
    // The offset 7 skips the three bytes of kTopMenu and "33yn"; 142 is 140 A's, one carriage
    // return and the Ctrl-Z. The line is read as pieces of 139 and 1, and a carriage return after
    // the first would show up here.
    EXPECT_EQ(peer.received.substr(7, 142), std::string(140, 'A') + "\r" + kCtrlZ);
}

TEST_F(TrakBoxDialogue, StationDataUpload)
{
    scratch.write("station.dat", "W1AW\nGrid FN31\n");
    peer.on(kTopMenu, "main\r\n");
    peer.on("4", "Setup\r\n");
    peer.on("2", "Upload Station data now\r\n");
    // This step waits for both Ctrl-Z together, so "Saved" comes only after the second.
    peer.on(std::string(2, kCtrlZ), "Saved\r\n");
    peer.on("q", "main\r\n");
    TrakBox b = box();
    serial::uploadStationData(b);
    // As with freq.dat, the file is followed by an extra carriage return. Here two Ctrl-Z close
    // the one text.
    EXPECT_EQ(received(), kTopMenu + "42" + "W1AW\rGrid FN31\r" + "\r" + kCtrlZ + kCtrlZ + "q");
    EXPECT_TRUE(peer.scriptDone());
}

TEST_F(TrakBoxDialogue, StationDataUploadWithoutTheFileOrThePrompt)
{
    peer.on("2", "Upload Station data now\r\n");
    TrakBox b = box();
    serial::uploadStationData(b);  // no station.dat
    // The prompt came, so the closing carriage return is sent even though there is no file text
    // before it. Compare the second half, where no prompt comes and that carriage return is left
    // out.
    EXPECT_EQ(received(), kTopMenu + "42" + "\r" + kCtrlZ + kCtrlZ + "q");
    EXPECT_NE(shown().find("station.dat upload aborted, bad file"), std::string::npos);

    // The peer's record runs on through both dialogues, so the second one is judged by what was
    // added after this point. The single script step was used up by the first, which is why the
    // TrakBox is silent now.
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
    // Five bytes: three of kTopMenu, the menu key and the carriage return that goes ahead of the
    // time.
    ASSERT_EQ(peer.received.substr(0, 5), kTopMenu + "5\r");
    std::string time = peer.received.substr(5);
    // The time depends on when the test runs, so only its form is checked. One of the two closing
    // carriage returns belongs to trakBoxTimeText, the other is added by setTrakBoxTime.
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\r\r)"))) << time;
}

TEST(TrakBoxTimeText, ZerosFillEveryFieldButTheBlankBetween)
{
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    // The cases sit on the edges: the first second of 2000, where the year must wrap to 00, a time
    // with a single digit in each field, the last second of 1998, and the largest 32-bit value, in
    // 2038.
    for (Case c : {Case{946684800, "00/01/01 00:00:00\r"}, Case{1109912767, "05/03/04 05:06:07\r"},
                   Case{915148799, "98/12/31 23:59:59\r"}, Case{2147483647, "38/01/19 03:14:07\r"}})
        EXPECT_EQ(serial::trakBoxTimeText(c.seconds), c.text);
}

TEST_F(TrakBoxDialogue, TimeUpdateWithoutThePrompt)
{
    peer.on("5", "Something else\r\n");
    TrakBox b = box();
    serial::setTrakBoxTime(b);
    // Without the prompt neither the carriage return nor the time is sent, so the clock keeps its
    // setting; Ctrl-Z and "q" lead back out.
    EXPECT_EQ(received(), kTopMenu + "5" + kCtrlZ + "q");
    EXPECT_NE(shown().find("Time update aborted, improper TrakBox response"), std::string::npos);
}

TEST_F(TrakBoxDialogue, ParkSendsAzimuthAndElevationAndShowsTheSecondsOnceWithNoneAllowed)
{
    peer.on("qq\r", "Select an option\r\n");
    peer.on("8", "Rotor menu\r\n");
    // The two position prompts end without a carriage return, so they have to be recognised in a
    // line that was cut off by the time-out.
    peer.on("2", "Azimuth: ");
    peer.on("270\r", "Elevation: ");
    peer.on("10\r", "Moving\r\n");
    TrakBox b = box();
    serial::parkTrakBox(b, 270, 10, 0);
    // In order: three carriage returns and "qq" with another, the menu keys 8 and 2, the azimuth
    // 270 and the elevation 10 with a carriage return each, then a carriage return and "q" to
    // finish.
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
    // The key comes 30 s into an allowance of 600 s, so the countdown has to be cut short by it.
    fake.keyboard.keyAfter(30000, 'x');
    serial::parkTrakBox(b, 0, 0, 600);
    EXPECT_EQ(received(), "\r\r\rqq\r820\r0\r\rq");
    // The key that ends the countdown must be taken from the keyboard, or the program would read
    // it again as a command afterwards.
    EXPECT_EQ(fake.keyboard.pending(), 0u);
    // The fake clock starts at 1700000000000 ms. Less than a minute in all proves that the key
    // ended the wait, not the 600 seconds.
    EXPECT_LT(fake.clock.milliseconds() - 1700000000000LL, 60000);
}

TEST_F(TrakBoxDialogue, ParkWithoutTheElevationPromptLeavesTheRotorMenu)
{
    peer.on("2", "Azimuth: ");
    TrakBox b = box();
    serial::parkTrakBox(b, 90, 5, 10);
    // The azimuth has gone out as "90" when the second prompt fails to come. The elevation 5 is
    // held back, and three carriage returns and "q" leave the menu.
    EXPECT_EQ(received(), "\r\r\rqq\r8290\r\r\r\rq");
    EXPECT_NE(shown().find("antenna park aborted, improper TrakBox response"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TrackingTakesThePositionOfTheLaterMatchingLineAndEnables)
{
    peer.on(kTopMenu + "1", "Satellites:\r\n  3 AO-7 old\r\n 12 ao-7\r\n 13 FO-29\r\n");
    peer.on("12\r", "\n  1  [AO-7]\r\n 01:00:00 AO-7 az 100\r", 300);  // once it tracks
    peer.on("e", "*01:00:01 AO-7 tracking\r");                         // the status line rewritten in place
    TrakBox b = box();
    serial::startTrakBoxTracking(b, "AO-7");
    // "e" goes out after the TrakBox has answered the selection, and "i" closes the dialogue. When
    // no answer comes, "e" is left out.
    EXPECT_EQ(received(), kTopMenu + "1" + "12\r" + "e" + "i");
    std::string all = shown();
    EXPECT_NE(all.find("Enabling Tracking of AO-7 in position 12"), std::string::npos);
    EXPECT_EQ(all.find("Error enabling Trakbox"), std::string::npos);
}

TEST_F(TrakBoxDialogue, TrackingASatelliteTheTrakBoxDoesNotList)
{
    // RS-12 is in the listing, but with no number ahead of it. Position 0 counts as not found, and
    // nothing more is sent after the listing was asked for.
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
    // The selection gets no answer, so "e" is missing between the position and the closing "i".
    EXPECT_EQ(received(), kTopMenu + "1" + "7\r" + "i");
    EXPECT_NE(shown().find("Error enabling Trakbox"), std::string::npos);
}

TEST(ListingPosition, NumberStartsFourCharactersBeforeTheName)
{
    struct Case {
        const char* line;
        int position;
    };
    // The number is read from the four characters ahead of the name, case ignored. In " 12 AO-7"
    // that is " 12 ", so 12; in "x12 AO-7" it starts with a letter, so 0; in "99999999 AO-7" it is
    // "999 ", so 999. A name with fewer than four characters before it gives 0, the same as no
    // match.
    for (Case c :
         {Case{" 12 AO-7", 12}, Case{"12  ao-7", 12}, Case{"  5 AO-7 (Oscar 7)", 5}, Case{"AO-7", 0},
          Case{"x12 AO-7", 0}, Case{"   AO-7", 0}, Case{"99999999 AO-7", 999}, Case{"", 0}, Case{"  1 FO-29", 0}})
        EXPECT_EQ(serial::listingPosition(c.line, "ao-7"), c.position) << c.line;
}

TEST_F(TrakBoxDialogue, StopSendsTheTopMenuKeys)
{
    TrakBox b = box();
    serial::stopTrakBoxTracking(b);
    // The peer has no script here, so the stop has to finish without any reply.
    EXPECT_EQ(received(), kTopMenu);
    EXPECT_NE(shown().find("Stopping TrakBox Tracking"), std::string::npos);
}

TEST_F(TrakBoxDialogue, AnUnsupportedBaudRateSendsNothing)
{
    config.tbbaudRate = 14400;
    TrakBox b = box();
    serial::uploadTrakBoxKeps(b, "keps.txt", true);
    serial::stopTrakBoxTracking(b);
    // received() goes by the port's own count of bytes sent, which is expected to be none. Asking
    // for one byte here gives a stray one the chance to turn up.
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
    // From 150 baud up, rate times ticks is 172800, for example 9600 * 18 and 1200 * 144. 110 baud
    // breaks the pattern with 1566, where the division would give 1570, so a formula cannot
    // replace the value.
    for (Case c : {Case{110, 1566}, Case{150, 1152}, Case{300, 576}, Case{600, 288}, Case{1200, 144}, Case{2400, 72},
                   Case{4800, 36}, Case{9600, 18}, Case{19200, 9}}) {
        // The config field has 16 bits; 19200, the highest rate the port takes, still fits.
        config.tbbaudRate = static_cast<std::int16_t>(c.baud);
        TrakBox b = box();
        ASSERT_EQ(serial::openTrakBoxPort(b), 0);
        std::int64_t start = fake.clock.milliseconds();
        EXPECT_FALSE(serial::readTrakBoxLines(b, "Select", 0));  // a silent TrakBox
        EXPECT_EQ(fake.clock.milliseconds() - start, c.ticks * 55) << c.baud;
        // One port object serves the whole loop, and a second open without this close would be
        // refused as already open.
        port.close();
    }
}

TEST_F(TrakBoxDialogue, AnUnpluggedTrakBoxEndsTheDialogueWithItsBox)
{
    peer.on(kTopMenu, "main\r\n");
    // The empty reply only marks the moment at which "4" has arrived; from then on the script is
    // done.
    peer.on("4", "");
    TrakBox b = box();
    // The program presents the screen in the middle of its dialogue, which makes this a place to
    // pull the plug between "4" and the prompt for the station data. The port reports a hang-up as
    // silence, so the dialogue ends with the same box as for a TrakBox that does not answer.
    fake.screen.onPresent = [this] {
        if (peer.scriptDone()) peer.hangUp();
    };
    serial::uploadStationData(b);
    EXPECT_NE(shown().find("station.dat upload aborted, improper TrakBox response"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

// The same TrakBox answering at once or a character at a time at the line's
// speed, at the slowest and fastest rates a station uses and the default.
struct Line {
    SerialPeer::Pace pace;
    int baud;
};

class TrakBoxOnTheLine : public SerialFixture, public ::testing::WithParamInterface<Line> {
protected:
    // The pace has to go through the base constructor, because the peer is built there before this
    // body runs. The baud rate can wait, as the port is not opened until a dialogue starts.
    TrakBoxOnTheLine() : SerialFixture(GetParam().pace)
    {
        config.tbbaudRate = static_cast<std::int16_t>(GetParam().baud);
    }
    TrakBox box() { return TrakBox(host, style, config); }
    std::int64_t timeOutMs() const { return serial::replyTimeoutTicks(GetParam().baud) * 55LL; }
};

// Each dialogue (the element upload of start-up and key z, w, h and the exit
// clock upkeep, Ctrl-L and the hand-over, park, stop) with its TrakBox
// script: the bytes the TrakBox receives are the same on every line.
TEST_P(TrakBoxOnTheLine, EveryDialogueSendsTheSameBytes)
{
    scratch.write("keps.txt", "AO-7\r\n1 07530U\r\n");
    scratch.write("freq.dat", "AO-7 145.950\n");
    scratch.write("station.dat", "W1AW\nGrid FN31\n");
    const std::string z(1, kCtrlZ);
    // One table entry is a whole conversation: what the peer waits for and answers, the call under
    // test, and the exact bytes that call must send.
    struct Dialogue {
        const char* name;
        struct Step {
            std::string after, reply;
            int pauseMs = 0;
        };
        std::vector<Step> script;
        std::function<void(TrakBox&)> run;
        std::string bytes;  // # for each digit of the clock text
    };
    const Dialogue dialogues[] = {
        {"element upload",
         {{kTopMenu, "TrakBox main menu\r\n1 Track\r\n3 Database\r\n"},
          {"3", "Database\r\n"},
          {"3", "Keplerian data\r\n"},
          {"y", "Replace all? y\r\n"},
          {"n", "Upload Kepele now, end with ^Z\r\n"},
          {z, "Upload freq/mode now\r\n"},
          {z, "Done\r\n"},
          {"q", "TrakBox main menu\r\n"}},
         [](TrakBox& b) { serial::uploadTrakBoxKeps(b, "keps.txt", true); },
         kTopMenu + "33yn" + "AO-7\r1 07530U\r" + z + "AO-7 145.950\r" + "\r" + z + "q"},
        {"station data",
         {{kTopMenu, "main\r\n"},
          {"4", "Setup\r\n"},
          {"2", "Upload Station data now\r\n"},
          {z + z, "Saved\r\n"},
          {"q", "main\r\n"}},
         [](TrakBox& b) { serial::uploadStationData(b); },
         kTopMenu + "42" + "W1AW\rGrid FN31\r" + "\r" + z + z + "q"},
        {"clock",
         {{kTopMenu, "main\r\n"}, {"5", "Clock\r\nEnter date and time for Real Time clock\r\n"}, {"\r\r", "Set\r\n"}},
         [](TrakBox& b) { serial::setTrakBoxTime(b); },
         kTopMenu + "#\r##/##/## ##:##:##\r\r"},
        {"park",
         {{"qq\r", "Select an option\r\n"},
          {"8", "Rotor menu\r\n"},
          {"2", "Azimuth: "},
          {"270\r", "Elevation: "},
          {"10\r", "Moving\r\n"},
          {"\r", "Stopped\r\n"},
          {"q", "main\r\n"}},
         [](TrakBox& b) { serial::parkTrakBox(b, 270, 10, 0); },
         "\r\r\rqq\r82270\r10\r\rq"},
        {"tracking",
         {{kTopMenu + "1", "Satellites:\r\n  3 AO-7 old\r\n 12 ao-7\r\n 13 FO-29\r\n"},
          {"12\r", "\n  1  [AO-7]\r\n 01:00:00 AO-7 az 100\r", 300},  // once it tracks
          {"e", "*01:00:01 AO-7 tracking\r"}},
         [](TrakBox& b) { serial::startTrakBoxTracking(b, "AO-7"); },
         kTopMenu + "1" + "12\r" + "e" + "i"},
        {"stop", {}, [](TrakBox& b) { serial::stopTrakBoxTracking(b); }, kTopMenu},
    };
    // One box, one port and one peer serve the dialogues in turn, as in a running program. A reply
    // left over or a port left open by one would upset the next.
    TrakBox b = box();
    for (const Dialogue& d : dialogues) {
        SCOPED_TRACE(d.name);
        // The peer's record keeps growing, so each dialogue is compared from the length it had
        // before.
        std::size_t mark = received().size();
        for (const auto& step : d.script) peer.on(step.after, step.reply, step.pauseMs);
        d.run(b);
        std::string got = received().substr(mark);
        // Every digit is masked, the menu key "5" included, which is why the expected text has a #
        // right after kTopMenu. Entries without a # are compared as they are.
        if (d.bytes.find('#') != std::string::npos) got = std::regex_replace(got, std::regex("[0-9]"), "#");
        EXPECT_EQ(got, d.bytes);
        // This must hold before the next script is added, because steps still waiting would come
        // ahead of the new ones.
        EXPECT_TRUE(peer.scriptDone());
        EXPECT_FALSE(port.isOpen());
    }
    std::string all = shown();
    // shown() joins the frames of all the dialogues, so these two checks cover each of them at
    // once.
    EXPECT_EQ(all.find("improper"), std::string::npos);
    EXPECT_EQ(all.find("Error"), std::string::npos);
    EXPECT_NE(all.find("Upload Kepele now"), std::string::npos);
}

// A step whose reply comes costs the reply's characters and the one
// time-out of silence that ends the reading; a silent TrakBox, the time-out.
TEST_P(TrakBoxOnTheLine, AStepCostsItsReplyAndOneTimeOut)
{
    const std::string reply = "TrakBox main menu\r\n";
    peer.on("3", reply);
    TrakBox b = box();
    ASSERT_EQ(serial::openTrakBoxPort(b), 0);
    // The 19 characters of the reply have 10 bits each, and the factor 1000 turns seconds into
    // milliseconds. The division rounds up and one millisecond is added: at 9600 baud 190000 /
    // 9600 gives 20, so 21; at 1200 it is 160. An instant reply costs nothing.
    std::int64_t lineMs =
        GetParam().pace == SerialPeer::Pace::Instant ? 0 : (10000 * 19 + GetParam().baud - 1) / GetParam().baud + 1;
    b.send('3');
    std::int64_t start = fake.clock.milliseconds();
    // Finding the text does not end the reading: it goes on until the TrakBox has been silent for
    // one time-out. That is why a whole time-out is the least this can take.
    EXPECT_TRUE(serial::readTrakBoxLines(b, "main menu", 0));
    std::int64_t spent = fake.clock.milliseconds() - start;
    EXPECT_GE(spent, timeOutMs());
    EXPECT_LE(spent, timeOutMs() + lineMs);
    start = fake.clock.milliseconds();
    // The first read left nothing behind, so this one meets pure silence and takes exactly one
    // time-out.
    EXPECT_FALSE(serial::readTrakBoxLines(b, "main menu", 0));
    EXPECT_EQ(fake.clock.milliseconds() - start, timeOutMs());
    port.close();
}

INSTANTIATE_TEST_SUITE_P(Lines, TrakBoxOnTheLine,
                         ::testing::Values(Line{SerialPeer::Pace::Instant, 1200}, Line{SerialPeer::Pace::Instant, 9600},
                                           Line{SerialPeer::Pace::Instant, 19200},
                                           Line{SerialPeer::Pace::LineSpeed, 1200},
                                           Line{SerialPeer::Pace::LineSpeed, 9600},
                                           Line{SerialPeer::Pace::LineSpeed, 19200}),
                         [](const ::testing::TestParamInfo<Line>& line) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so pace and rate are joined
                             // without a separator, as in AtOnce9600.
                             return std::string(line.param.pace == SerialPeer::Pace::Instant ? "AtOnce" : "Line") +
                                    std::to_string(line.param.baud);
                         });

// Its lines come whole: the bound, not the line, is what is tried here.
class TalkativeTrakBox : public SerialFixture {
protected:
    TalkativeTrakBox() : SerialFixture(SerialPeer::Pace::Instant) {}
};

// A TrakBox that never stops talking: reading until silent ends, as silence
// would, at 30 s when its lines are slow and at 200 lines when they are not;
// the listing of the position search the same.

TEST_F(TalkativeTrakBox, ItCannotHoldADialogue)
{
    // Each case has its own ceiling in fake time, since the two limits, by time and by lines, take
    // effect at very different moments.
    struct Case {
        const char* name;
        int pauseMs;  // between its lines
        bool listing;
        std::int64_t atMostMs;
    };
    config.tbbaudRate = 19200;
    TrakBox b(host, style, config);
    for (Case c : {Case{"a line every 0.3 s", 300, false, 30000 + 9 * 55}, Case{"lines back to back", 0, false, 3000},
                   Case{"a listing without end", 300, true, 30000 + 5000}}) {
        SCOPED_TRACE(c.name);
        std::int64_t start = fake.clock.milliseconds();
        if (c.listing) {
            std::string talk;
            // These lines carry numbers but no AO-7, so the search finds no match however long it
            // reads.
            for (int i = 0; i < 400; ++i) talk += console::formatLine("%3d status\r\n", i);
            peer.on(kTopMenu + "1", talk);
            serial::startTrakBoxTracking(b, "AO-7");
            EXPECT_NE(shown().find("Error, could not find AO-7 in TrakBox database"), std::string::npos);
        } else {
            ASSERT_EQ(serial::openTrakBoxPort(b), 0);
            // 400 lines are more than either limit lets through: at 300 ms each they would last
            // 120 s, and back to back they are twice the 200 allowed.
            for (int i = 0; i < 400; ++i) peer.sayAfter(c.pauseMs, console::formatLine("status %03d\r\n", i));
            EXPECT_FALSE(serial::readTrakBoxLines(b, "never said", 0));
            port.close();
        }
        EXPECT_LE(fake.clock.milliseconds() - start, c.atMostMs);
        if (c.pauseMs == 0) {
            std::string all = shown();
            // The numbering starts at 0, so "status 199" is the 200th line and the last to be
            // shown. The slow case before it gets through only about 100 lines in its 30 s and
            // cannot have put this one on the screen.
            EXPECT_NE(all.find("status 199"), std::string::npos);
            EXPECT_EQ(all.find("status 200"), std::string::npos);
        }
        // The reader gave up before the queued lines ran out. The rest has to be dropped, or it
        // would be taken for the talk of the next case.
        peer.silence();
    }
}

}  // namespace
}  // namespace quorvel::testing
