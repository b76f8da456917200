// The terminal keyboard and speaker on a pipe in place of the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/terminal_keyboard.h"
#include "platform/terminal_speaker.h"

namespace quorvel::platform {
namespace {

// Counts the calls, so the tests can tell when the keyboard shows the screen and how often the
// speaker rings.
class CountingScreen : public Screen {
public:
    void present() override { ++presents; }
    void bell() override { ++bells; }
    int presents = 0, bells = 0;
};

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        // closeWriter() leaves -1 here, so the descriptor is not closed twice; its number could by
        // then belong to another open file.
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void send(std::string_view bytes)
    {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(TerminalKeyboard, DecodesWhatArrivesAndShowsTheScreenFirst)
{
    CountingScreen screen;
    Pipe input;
    TerminalKeyboard keyboard(screen, input.fds[0]);
    // The pipe is empty but its writer is open, so a blocking read would hang here. The check
    // returns at once and has still presented the screen.
    EXPECT_FALSE(keyboard.keyAvailable());
    EXPECT_EQ(screen.presents, 1);

    // Three keys arrive in one write: ESC [5;5~ reads as 260, then q, then ESC OP as 187. Each
    // readKey() must leave the later keys for the next call.
    input.send("\x1b[5;5~q\x1bOP");
    EXPECT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey(), 260);
    EXPECT_EQ(keyboard.readKey(), 'q');
    EXPECT_TRUE(keyboard.waitForKeyOrTimeout(0));
    EXPECT_EQ(keyboard.readKey(), 187);
    EXPECT_GE(screen.presents, 3);
}

TEST(TerminalKeyboard, ClosedInputGivesNoKeys)
{
    CountingScreen screen;
    Pipe input;
    TerminalKeyboard keyboard(screen, input.fds[0]);
    input.send("a");
    // A byte written before the close stays readable. Only after it is taken does the pipe report
    // its end, which must count as no key.
    input.closeWriter();
    EXPECT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey(), 'a');
    EXPECT_FALSE(keyboard.keyAvailable());
    EXPECT_FALSE(keyboard.waitForKeyOrTimeout(0));
}

TEST(TerminalSpeaker, ABurstOfTonesRingsTheBellOnce)
{
    CountingScreen screen;
    TerminalSpeaker speaker(screen);
    for (int i = 0; i < 5; ++i) {
        speaker.toneOn(800);
        speaker.toneOff();
    }
    // Frequency 0 adds no ring either, so the count stays at the one from the burst.
    speaker.toneOn(0);
    EXPECT_EQ(screen.bells, 1);
}

}  // namespace
}  // namespace quorvel::platform
