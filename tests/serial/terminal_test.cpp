// The terminal against a simulated device: keys and function-key strings
// out, received text shown and logged, the status line, Ctrl-C as 03h.
#include "serial/terminal.h"
#include "serial_fixture.h"

namespace quorvel::testing {
namespace {

namespace key = platform::key;

// Ctrl-C pressed once, at a given instant of the fake clock.
class BreakAt : public platform::BreakKey {
public:
    // The time is absolute, so a caller adds its delay to the clock's present reading.
    BreakAt(FakeClock& clock, std::int64_t atMs) : clock_(clock), at_(atMs) {}
    void catchBreak() override {}
    void releaseBreak() override {}
    bool takeBreak() override
    {
        // The break is reported at the first poll at or after its time, so it is not lost when no
        // poll falls on that very millisecond. The flag then keeps it from being reported again.
        if (taken_ || clock_.milliseconds() < at_) return false;
        taken_ = true;
        return true;
    }

private:
    FakeClock& clock_;
    std::int64_t at_;
    bool taken_ = false;
};

class Terminal : public SerialFixture {
protected:
    // This returns when the terminal ends, so a test sets its config and queues its keys first,
    // with F1 as the last one where the session opens.
    void run() { serial::runTerminal(host, style, serial::terminalSettings(config), {}); }
};

TEST(FunctionKeyBytes, ACaretAtTheEndBecomesACarriageReturn)
{
    // A caret counts only as the last character: "A^Z" keeps its own, and "^" alone is a bare
    // carriage return.
    EXPECT_EQ(serial::functionKeyBytes("ATZ^"), "ATZ\r");
    EXPECT_EQ(serial::functionKeyBytes("ATZ"), "ATZ");
    EXPECT_EQ(serial::functionKeyBytes("^"), "\r");
    EXPECT_EQ(serial::functionKeyBytes("A^Z"), "A^Z");
    EXPECT_EQ(serial::functionKeyBytes(""), "");
}

TEST_F(Terminal, KeysAndStringsGoOutReceivedTextShowsAndIsLogged)
{
    // Index 0 belongs to F4, so F5 is 1 and F12 is 8. Index 2 stays empty, and F6 therefore sends
    // nothing.
    config.termFkey[0] = "ATZ^";
    config.termFkey[1] = "ATZ";
    config.termFkey[8] = "x^";
    peer.on("z", "hello\tworld\r\n");
    // 1500 ms falls between the first key at 1000 and the second at 2000, which puts 03h between
    // the a and the arrow's byte.
    BreakAt ctrlC(fake.clock, fake.clock.milliseconds() + 1500);
    host.breakKey = &ctrlC;
    // a, the up arrow, F4, F5 (F6 is empty), F12; F3 with an empty answer logs
    // to quorvel.log; z brings an answer; F3 stops; F1 leaves.
    std::int64_t at = fake.clock.milliseconds();
    for (int k : {int{'a'}, key::kUp, key::kF4, key::kF5, key::kF6, key::kF12, key::kF3, key::kEnter, int{'z'},
                  key::kF3, key::kF1})
        fake.keyboard.keyAt(at += 1000, k);
    run();
    EXPECT_EQ(received(), std::string("a\x03\xc8") + "ATZ\r" + "ATZ" + "x\r" + "z");
    // The log keeps the bytes as received, tab included; the expansion to blanks is for the screen
    // alone.
    EXPECT_EQ(scratch.read("quorvel.log"), "hello\tworld\r\n");
    EXPECT_NE(shown().find("hello        world"), std::string::npos);  // the tab as expandTabs (8) blanks
    std::string status = fake.screen.rowText(25);
    EXPECT_NE(status.find("Com2 \xb3 F1 Exit To Quorvel \xb3 F2 Upload Ascii File \xb3 F3 Log To Disk \xb3"),
              std::string::npos)
        << status;
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Terminal, F2UploadsTheFileNamedOnTheStatusLine)
{
    scratch.write("msg.txt", "one\ntwo\n");
    // With this set each line feed goes out as a carriage return and a line feed.
    config.addUploadLF = 1;
    fake.keyboard.keyAfter(100, key::kF2);
    fake.keyboard.type("msg.txt\r");
    fake.keyboard.keyAfter(2000, key::kF2);
    fake.keyboard.type("none.txt\r");
    fake.keyboard.keyAfter(9000, key::kF1);
    run();
    EXPECT_EQ(received(), "one\r\ntwo\r\n");
    EXPECT_NE(shown().find("Error could not open none.txt, upload aborted"), std::string::npos);
    // back() on an empty vector is undefined, so the test has to stop here if no tone was played.
    ASSERT_FALSE(fake.speaker.tones.empty());
    EXPECT_EQ(fake.speaker.tones.back().frequency, 800);
}

TEST_F(Terminal, EscEndsAnUploadWithinOnePieceAndStaysOffTheLine)
{
    std::string file;
    for (int i = 0; i < 20; ++i) file += "line " + std::to_string(i) + "\n";
    scratch.write("msg.txt", file);
    // At 100 ms a line, the first at about 100 ms and the sixth at 600, Esc at 650 comes before
    // the seventh. All twenty would be out by about 2100 ms, so it is Esc and not F1 at 3000 that
    // cuts the file short.
    config.asciiTransferDelay = 100;
    std::int64_t start = fake.clock.milliseconds();
    fake.keyboard.keyAt(start + 100, key::kF2);
    fake.keyboard.type("msg.txt\r");
    fake.keyboard.keyAt(start + 650, key::kEscape);  // while the sixth line waits out its delay
    fake.keyboard.keyAt(start + 3000, key::kF1);
    run();
    std::string sent;
    for (int i = 0; i < 6; ++i) sent += "line " + std::to_string(i) + "\r";
    EXPECT_EQ(received(), sent);
}

TEST_F(Terminal, AnUnsupportedBaudRateEndsItAtOnce)
{
    // The terminal goes by baudRate, the TrakBox dialogues by tbbaudRate. No F1 is queued, since
    // run() has to return by itself.
    config.baudRate = 14400;
    run();
    EXPECT_EQ(received(), "");
    EXPECT_NE(shown().find("Error, 14400 not a supported baud rate"), std::string::npos);
}

TEST_F(Terminal, ALogFileThatCannotBeOpenedIsReportedOnTheStatusLine)
{
    // The folder does not exist, so the open fails. The session goes on after the notice and needs
    // F1 to end.
    fake.keyboard.keyAfter(100, key::kF3);
    fake.keyboard.type("nofolder/x.log\r");
    fake.keyboard.keyAfter(5000, key::kF1);
    run();
    EXPECT_NE(shown().find("Error opening nofolder/x.log, logfile attempt aborted"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::testing
