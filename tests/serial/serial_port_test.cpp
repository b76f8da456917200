// The termios port: how ports map to devices, what a failed open reports,
// time-outs, hang-ups and the exclusive hold.
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/system_clock.h"
#include "serial/ascii_upload.h"
#include "serial/trakbox_link.h"
#include "serial_fixture.h"

namespace quorvel::testing {
namespace {

namespace kit = platform::serial;

// The variable is cleared at the start and at the end, so a value set outside cannot sway the
// first check and none stays behind for a later test. Without it the COM number counts from 1 and
// the device from 0, so port 3 is ttyS2.
TEST(SerialDevicePath, EnvironmentFirstThenTheStandardPort)
{
    ::unsetenv("QUORVEL_COM3");
    EXPECT_EQ(platform::serialDevicePath(3), "/dev/ttyS2");
    ::setenv("QUORVEL_COM3", "/dev/ttyUSB0", 1);
    EXPECT_EQ(platform::serialDevicePath(3), "/dev/ttyUSB0");
    ::unsetenv("QUORVEL_COM3");
}

TEST(OpenErrorNumber, EachCauseHasItsNumber)
{
    struct Case {
        int errnoValue;
        int number;
    };
    // Three errno values share kNoDevice and two share kNoPermission, so the number tells the user
    // the cause, not the system call's exact answer. EIO belongs to none of these groups and gets
    // the general kOpenFailed.
    for (Case c : {Case{ENOENT, kit::kNoDevice}, Case{ENXIO, kit::kNoDevice}, Case{ENODEV, kit::kNoDevice},
                   Case{EACCES, kit::kNoPermission}, Case{EPERM, kit::kNoPermission}, Case{EBUSY, kit::kPortBusy},
                   Case{EIO, kit::kOpenFailed}})
        EXPECT_EQ(platform::openErrorNumber(c.errnoValue), c.number) << c.errnoValue;
}

class SerialPortTest : public SerialFixture {};

TEST_F(SerialPortTest, OpenFailuresGiveTheKitNumberAndTheBoxes)
{
    struct Case {
        const char* path;
        int number;
    };
    // The fixture has already pointed COM2 at the simulated device. Changing the variable here
    // still takes effect because the path is looked up when the port is opened, not when it is
    // built. The fixture's destructor removes the variable again.
    for (Case c : {Case{"/nonexistent/ttyUSB9", kit::kNoDevice}, Case{"/dev/null", kit::kNotSerial}}) {
        ::setenv("QUORVEL_COM2", c.path, 1);
        serial::TrakBox box(host, style, config);
        EXPECT_EQ(serial::openTrakBoxPort(box), c.number) << c.path;
        EXPECT_FALSE(port.isOpen());
    }
    EXPECT_NE(shown().find("Error #2, could not open com port"), std::string::npos);
    EXPECT_NE(shown().find("Error #5, could not open com port"), std::string::npos);
    EXPECT_NE(shown().find("Error, could not open TrakBox comm port"), std::string::npos);
    // COM numbers begin at 1, so 0 names no port at all. That has its own number, apart from a
    // port whose device is missing.
    EXPECT_EQ(port.open(0, 2048, 1024, 0, 0), kit::kNoSuchPort);
}

// Real devices keep real time: with the program clock running fast the port
// is not opened, whatever device is there, and the box names the number.
TEST_F(SerialPortTest, AFastClockRefusesTheDevice)
{
    // The speed has to be raised before the open, since it is the open that refuses. The device
    // behind COM2 is the ordinary simulated one.
    fake.clock.clockSpeed = 60;
    serial::TrakBox box(host, style, config);
    EXPECT_EQ(serial::openTrakBoxPort(box), kit::kFastClock);
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(shown().find("Error #11, could not open com port"), std::string::npos);
    fake.clock.clockSpeed = 1;
    // The same port object opens the same device once the clock runs at normal speed, so a refusal
    // leaves neither the port nor the device held.
    EXPECT_EQ(port.open(2, 2048, 1024, 0, 0), 0);
}

TEST_F(SerialPortTest, AHeldPortIsBusyForEveryoneElse)
{
    ASSERT_EQ(port.open(2, 2048, 1024, 0, 0), 0);
    // Opening twice through one object and opening from another object give different numbers, so
    // a caller can tell its own mistake from a port in use elsewhere.
    EXPECT_EQ(port.open(2, 2048, 1024, 0, 0), kit::kAlreadyOpen);
    platform::PosixSerialPort other(fake.clock);
    EXPECT_EQ(other.open(2, 2048, 1024, 0, 0), kit::kPortBusy);
    // The hold has to end with close(), otherwise the second object would go on getting kPortBusy.
    port.close();
    EXPECT_EQ(other.open(2, 2048, 1024, 0, 0), 0);
}

TEST_F(SerialPortTest, OptionsTakeTheNineRatesAlone)
{
    // Options go to an open device, so the order is open() first, then setOptions().
    EXPECT_EQ(port.setOptions(9600, 8, 1, 0, 250), kit::kNotOpen);
    ASSERT_EQ(port.open(2, 2048, 1024, 0, 0), 0);
    for (long baud : {110L, 150L, 300L, 600L, 1200L, 2400L, 4800L, 9600L, 19200L})
        EXPECT_EQ(port.setOptions(baud, 8, 1, 0, 250), 0) << baud;
    // termios has constants for 38400 too, but the port goes by the kit's own list and not by what
    // the system could do.
    for (long baud : {0L, 14400L, 38400L, 115200L})
        EXPECT_EQ(port.setOptions(baud, 8, 1, 0, 250), kit::kBadBaudRate) << baud;
}

TEST_F(SerialPortTest, ReadLineKeepsTheTerminatorAndSplitsLongLines)
{
    ASSERT_EQ(port.open(2, 2048, 1024, 0, 0), 0);
    // The first read stops at the carriage return and leaves "de" for the next one. That one finds
    // no terminator, runs out its 18 ticks and still hands over "de", so after kTimedOut the text
    // may hold part of a line.
    peer.say("abc\rde");
    std::string text;
    EXPECT_EQ(port.readLine(text, '\r', 299, 18), kit::kDone);
    EXPECT_EQ(text, "abc\r");
    EXPECT_EQ(port.readLine(text, '\r', 299, 18), kit::kTimedOut);
    EXPECT_EQ(text, "de");
    // 311 bytes against a limit of 299: the first read returns 299 x's, the second the other 11
    // and the carriage return. Both report kDone, so kDone alone does not prove that the text ends
    // in the terminator.
    peer.say(std::string(310, 'x') + "\r");
    EXPECT_EQ(port.readLine(text, '\r', 299, 18), kit::kDone);
    EXPECT_EQ(text.size(), 299u);
    EXPECT_EQ(port.readLine(text, '\r', 299, 18), kit::kDone);
    EXPECT_EQ(text, std::string(11, 'x') + "\r");
    // Starting at -1 shows that receiveByte writes the count even when nothing is waiting.
    int remaining = -1;
    // A control byte and one with the high bit set must pass through unchanged; the terminal layer
    // may neither act on the first nor strip the second to seven bits.
    peer.say("\x01\xff");
    port.readLine(text, '\n', 299, 1);  // lets the bytes arrive; no line feed comes
    EXPECT_EQ(text, "\x01\xff");
    EXPECT_EQ(port.receiveByte(remaining), kit::kNothingWaiting);
    EXPECT_EQ(remaining, 0);
}

TEST_F(SerialPortTest, AHungUpDeviceIsSilenceForTheWholeTimeOut)
{
    ASSERT_EQ(port.open(2, 2048, 1024, 0, 0), 0);
    peer.hangUp();
    std::string text;
    // The time is taken on the fake clock, so the 1566 ticks of 55 ms, 86130 ms, pass without a
    // real wait.
    std::int64_t start = fake.clock.milliseconds();
    EXPECT_EQ(port.readLine(text, '\r', 299, 1566), kit::kTimedOut);
    EXPECT_EQ(fake.clock.milliseconds() - start, 1566 * 55);  // 86 s asleep, not spun
    // Sending to a device that has gone is not an error for the caller, and waitUntilSent must not
    // hang on bytes that can no longer leave.
    port.sendBlock("lost");
    EXPECT_EQ(port.waitUntilSent(200, {}), kit::kDone);
}

// A reply line as it comes over a line: bytes one after another, pauses, a
// hang-up. The time-out counts from the start of the read; every wait is
// for the next byte, so a line ends the moment its terminator comes.
TEST(ReadLineOnTheLine, BytesTricklingInEndTheLineAtItsTerminatorOrTheTimeOut)
{
    using Pace = SerialPeer::Pace;
    struct Piece {
        int pauseMs;
        const char* text;
    };
    // The elapsed time is compared exactly, which the fake clock makes possible. maxCount stands
    // last with a default because a single case needs another value.
    struct Case {
        const char* name;
        Pace pace;
        long baud;
        int ticks;
        std::vector<Piece> pieces;
        int hangUpAfterMs;  // after the pieces; -1 never
        int result;
        const char* text;
        std::int64_t elapsedMs;
        int maxCount = 299;
    };
    // Each pause counts from the piece before, so the carriage return comes after 4 * 55 = 220 ms.
    std::vector<Piece> perTick;
    for (const char* c : {"a", "b", "c", "\r"}) perTick.push_back({55, c});
    // Thirty pieces last 1650 ms, well past 18 ticks or 990 ms. The eighteenth x arrives at
    // exactly 18 * 55 = 990 ms and still counts, so the text holds 18 of them.
    std::vector<Piece> pastTheTimeOut(30, Piece{55, "x"});
    // The line-speed times are rounded up to whole milliseconds: 140 bits take 7.3 ms at 19200
    // baud, 14.6 at 9600 and 116.7 at 1200, giving 8, 15 and 117. A hang-up at 100 ms does not
    // shorten the read, which lasts its full 990 ms.
    const Case cases[] = {
        {"all at once", Pace::Instant, 9600, 18, {{0, "abc\rdef"}}, -1, kit::kDone, "abc\r", 0},
        {"one per tick", Pace::Instant, 9600, 18, perTick, -1, kit::kDone, "abc\r", 220},
        {"a pause shorter than the time-out",
         Pace::Instant,
         9600,
         18,
         {{0, "ab"}, {900, "c\r"}},
         -1,
         kit::kDone,
         "abc\r",
         900},
        {"a pause longer than the time-out",
         Pace::Instant,
         9600,
         18,
         {{0, "ab"}, {1200, "c\r"}},
         -1,
         kit::kTimedOut,
         "ab",
         990},
        {"bytes still coming at the time-out", Pace::Instant, 9600, 18, pastTheTimeOut, -1, kit::kTimedOut,
         "xxxxxxxxxxxxxxxxxx", 990},
        {"a hang-up mid-line", Pace::Instant, 9600, 18, {{0, "ab"}}, 100, kit::kTimedOut, "ab", 990},
        {"silence", Pace::Instant, 9600, 18, {}, -1, kit::kTimedOut, "", 990},
        {"the count reached first", Pace::Instant, 9600, 18, {{0, "abcdef\r"}}, -1, kit::kDone, "abcd", 0, 4},
        // 14 characters of 10 bits each at the line's speed.
        {"at 19200 baud", Pace::LineSpeed, 19200, 9, {{0, "Upload Kepele\r"}}, -1, kit::kDone, "Upload Kepele\r", 8},
        {"at 9600 baud", Pace::LineSpeed, 9600, 18, {{0, "Upload Kepele\r"}}, -1, kit::kDone, "Upload Kepele\r", 15},
        {"at 1200 baud", Pace::LineSpeed, 1200, 144, {{0, "Upload Kepele\r"}}, -1, kit::kDone, "Upload Kepele\r", 117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, device and port are new for each case, because some cases leave bytes unread,
        // such as the "def" after the first line.
        FakeClock clock;
        SerialPeer peer(c.pace);
        // The wait hook is an argument of the port's constructor, so it is made before the port
        // exists. It gets this pointer, which is filled in as soon as the port is built.
        const platform::PosixSerialPort* seen = nullptr;
        platform::PosixSerialPort port(clock, peer.waitHook(clock, seen));
        seen = &port;
        ::setenv("QUORVEL_COM5", peer.path().c_str(), 1);
        ASSERT_EQ(port.open(5, 2048, 1024, 0, 0), 0);
        ASSERT_EQ(port.setOptions(c.baud, 8, 1, 0, 250), 0);
        // The pieces are queued before the read, since readLine holds the thread until it is done
        // and nothing could be added meanwhile.
        for (const Piece& piece : c.pieces) peer.sayAfter(piece.pauseMs, piece.text);
        if (c.hangUpAfterMs >= 0) peer.hangUpAfter(c.hangUpAfterMs);
        std::string text;
        std::int64_t start = clock.milliseconds();
        EXPECT_EQ(port.readLine(text, '\r', c.maxCount, c.ticks), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(clock.milliseconds() - start, c.elapsedMs);
    }
    ::unsetenv("QUORVEL_COM5");
}

// The one time-out on the real clock: short, and long enough to be seen.
TEST(SerialPortRealClock, ATimeOutSleepsInPollForItsTicks)
{
    SerialPeer peer;
    ::setenv("QUORVEL_COM4", peer.path().c_str(), 1);
    platform::SystemClock clock;
    platform::PosixSerialPort port(clock);
    ASSERT_EQ(port.open(4, 2048, 1024, 0, 0), 0);
    ASSERT_EQ(port.setOptions(19200, 8, 1, 0, 250), 0);
    std::string text;
    // steady_clock never runs backwards or jumps with the wall clock, so it is an independent
    // measure of the sleep.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.readLine(text, '\r', 299, 2), kit::kTimedOut);
    auto spent = std::chrono::steady_clock::now() - start;
    // Two ticks are 110 ms; the bound allows 5 ms less. There is no upper bound, as a busy machine
    // may wake the program late.
    EXPECT_GE(spent, std::chrono::milliseconds(105));
    ::unsetenv("QUORVEL_COM4");
}

TEST(UploadPiece, DosTextInPiecesOf139)
{
    std::FILE* file = std::tmpfile();
    std::string body = std::string(140, 'A') + "\r\nB\rC\n\nD\x1aignored";
    std::fwrite(body.data(), 1, body.size(), file);
    // C requires a repositioning or a flush between writing and reading on the same stream, and
    // the reading has to begin at the first byte.
    std::rewind(file);
    std::vector<std::string> pieces;
    for (std::string piece; serial::readUploadPiece(file, piece);) pieces.push_back(piece);
    std::fclose(file);
    // The 140 A's split after 139, and the last one goes with its line end. A carriage return
    // before a line feed is dropped, a lone one inside a line stays, and 1Ah ends the text, so
    // "ignored" is not read.
    EXPECT_EQ(pieces, (std::vector<std::string>{std::string(139, 'A'), "A\n", "B\rC\n", "\n", "D"}));
    // The line feed becomes a carriage return, with a line feed after it if asked for. A piece
    // without one is part of a longer line and gets no ending, or the line would be broken in two
    // at the far end.
    EXPECT_EQ(serial::outgoingPiece("A\n", false), "A\r");
    EXPECT_EQ(serial::outgoingPiece("A\n", true), "A\r\n");
    EXPECT_EQ(serial::outgoingPiece("AAA", true), "AAA");
}

}  // namespace
}  // namespace quorvel::testing
