/*
 * Feeds terminal input bytes to a KeyDecoder and checks the PC key codes that come out. Time is
 * passed in with each feed and by advanceTime, so no test has to wait: an Esc byte is held until
 * the next byte or the time-out tells whether it was a key or began a sequence. Finished keys
 * queue up behind keyReady and are taken one at a time. The tests cover a table of sequences, the
 * exact edge of the time-out and a long random stream.
 */
#include "textmode/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/keyboard.h"

namespace quorvel::platform {
namespace {

// Every key the bytes give once the Esc time-out has passed.
std::vector<int> decodeAll(std::string_view bytes)
{
    KeyDecoder decoder;
    decoder.feed(bytes, 1000);
    // Without this step a trailing Esc or an unfinished sequence would still be pending and its
    // keys would be missing from the result.
    decoder.advanceTime(1000 + KeyDecoder::kEscapeTimeoutMs);
    std::vector<int> keys;
    while (decoder.keyReady()) keys.push_back(decoder.takeKey());
    return keys;
}

// bytes is a std::string, not a C string, so that a case can hold a single NUL byte.
struct SequenceCase {
    std::string bytes;
    std::vector<int> keys;
};

TEST(KeyDecoder, DecodesTerminalSequencesToPcKeyCodes)
{
    using namespace key;
    // Keys without an ASCII code are 128 plus their PC scan code, so Alt-X with scan code 45 is
    // 173. Shift on a cursor key is dropped, and Ctrl wins when Alt is held too, as with modifier
    // 7. The literal for Esc and '1' is split because "\x1b1" would be read as one longer hex
    // escape. A sequence broken by a control byte is lost, but the control byte still counts: an
    // Enter after "\x1b[12" is delivered.
    const SequenceCase cases[] = {
        // xterm and VT function keys
        {"\x1bOP", {kF1}},
        {"\x1bOQ", {kF2}},
        {"\x1bOR", {kF3}},
        {"\x1bOS", {kF4}},
        {"\x1b[11~", {kF1}},
        {"\x1b[15~", {kF5}},
        {"\x1b[17~", {kF6}},
        {"\x1b[21~", {kF10}},
        {"\x1b[23~", {kF11}},
        {"\x1b[24~", {kF12}},
        {"\x1b[[A", {kF1}},
        {"\x1b[[E", {kF5}},
        {"\x1b[1;2P", {128 + 84}},
        {"\x1b[15;5~", {128 + 98}},
        {"\x1bO5P", {128 + 94}},
        // cursor and editing keys, normal and application mode
        {"\x1b[A", {kUp}},
        {"\x1b[B", {kDown}},
        {"\x1b[C", {kRight}},
        {"\x1b[D", {kLeft}},
        {"\x1bOA", {kUp}},
        {"\x1bOD", {kLeft}},
        {"\x1b[H", {kHome}},
        {"\x1b[F", {kEnd}},
        {"\x1bOH", {kHome}},
        {"\x1b[1~", {kHome}},
        {"\x1b[4~", {kEnd}},
        {"\x1b[7~", {kHome}},
        {"\x1b[2~", {kInsert}},
        {"\x1b[3~", {kDelete}},
        {"\x1b[5~", {kPageUp}},
        {"\x1b[6~", {kPageDown}},
        // Ctrl forms (xterm modifier 5, rxvt finals)
        {"\x1b[5;5~", {kCtrlPageUp}},
        {"\x1b[6;5~", {kCtrlPageDown}},
        {"\x1b[1;5H", {kCtrlHome}},
        {"\x1b[1;5F", {kCtrlEnd}},
        {"\x1b[1;5A", {kCtrlUp}},
        {"\x1b[1;5B", {kCtrlDown}},
        {"\x1b[2;5~", {kCtrlInsert}},
        {"\x1b[3;5~", {kCtrlDelete}},
        {"\x1b[1;5D", {128 + 115}},
        {"\x1b[5^", {kCtrlPageUp}},
        {"\x1bOa", {kCtrlUp}},
        {"\x1b[1;7A", {kCtrlUp}},
        // Shift and Alt forms
        {"\x1b[1;2A", {kUp}},
        {"\x1b[a", {kUp}},
        {"\x1b[5$", {kPageUp}},
        {"\x1b[1;3A", {128 + 152}},
        {"\x1b[Z", {kShiftTab}},
        {"\x1bx", {128 + 45}},
        {"\x1bX", {128 + 45}},
        {"\x1b"
         "1",
         {128 + 120}},
        // ordinary keys
        {"\r", {kEnter}},
        {"\n", {kEnter}},
        {"\x7f", {kBackspace}},
        {"\b", {kBackspace}},
        {"\t", {kTab}},
        {"\x01\x1a", {1, 26}},
        {"aZ+ ", {'a', 'Z', '+', ' '}},
        {"\x1bOM", {kEnter}},
        {"\x1bOq", {'1'}},
        // Esc alone, twice, or before a key that is no sequence
        {"\x1b", {kEscape}},
        {"\x1b\x1b", {kEscape, kEscape}},
        {"\x1b\r", {kEscape, kEnter}},
        {"\x1b[", {kEscape, '['}},
        {"\x1bO", {128 + 24}},
        {"\x1b-", {kEscape, '-'}},
        // swallowed: sequences that name no PC key, a broken sequence, non-ASCII bytes
        {"\x1b[200~x\x1b[201~", {'x'}},
        {"\x1b[I\x1b[O", {}},
        {"\x1b[?1;2c", {}},
        {"\x1b[1;5", {}},
        {"\x1b[12\r", {kEnter}},
        {"\xc3\xa9", {}},
        {std::string(1, '\0'), {}},
        // several keys in one read
        {"\x1b[A\x1b[Bq", {kUp, kDown, 'q'}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << "bytes: " << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, EscIsTheEscKeyOnlyAfterTheTimeOut)
{
    KeyDecoder decoder;
    decoder.feed(0x1b, 5000);
    EXPECT_FALSE(decoder.keyReady());
    EXPECT_EQ(decoder.msUntilSettled(5000), KeyDecoder::kEscapeTimeoutMs);
    decoder.advanceTime(5000 + KeyDecoder::kEscapeTimeoutMs - 1);
    EXPECT_FALSE(decoder.keyReady());
    // One millisecond before the limit '[' still joins the Esc. The 'A' then comes 10 ms beyond
    // the Esc's own limit and yet completes the sequence, so the wait is not measured from the Esc
    // once another byte has followed.
    decoder.feed('[', 5000 + KeyDecoder::kEscapeTimeoutMs - 1);  // the sequence goes on in time
    decoder.feed('A', 5000 + KeyDecoder::kEscapeTimeoutMs + 10);
    EXPECT_EQ(decoder.takeKey(), key::kUp);
    // -1 means that nothing is pending and the caller has no time-out to wait for.
    EXPECT_EQ(decoder.msUntilSettled(6000), -1);

    decoder.feed(0x1b, 7000);
    // No advanceTime comes between the two bytes, so feed itself has to settle the overdue Esc
    // before it takes the new byte.
    decoder.feed('[', 7000 + KeyDecoder::kEscapeTimeoutMs);  // too late: Esc, then '['
    EXPECT_EQ(decoder.takeKey(), key::kEscape);
    EXPECT_EQ(decoder.takeKey(), '[');
    // An empty queue gives 0, which is therefore never a key code.
    EXPECT_EQ(decoder.takeKey(), 0);
}

TEST(KeyDecoder, RandomBytesNeverLeaveJunkOrCrash)
{
    // The fixed seed makes a failing stream come back on the next run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255), gap(0, 80);
    const std::string alphabet = "\x1b[O;0123456789~ABCDHFPQRSZ^$abcdx\r\n\x7f";
    KeyDecoder decoder;
    std::int64_t now = 0;
    for (int i = 0; i < 200000; ++i) {
        int b = byte(random);
        // Half the bytes from the characters of the sequences, so they nest and break often.
        std::uint8_t c = (b & 1) ? static_cast<std::uint8_t>(alphabet[static_cast<std::size_t>(b) % alphabet.size()])
                                 : static_cast<std::uint8_t>(b);
        // The first draw leaves the clock standing in 70 of 81 cases; otherwise a second draw
        // moves it by 0 to 80 ms. Most bytes thus arrive in bursts, with pauses in between.
        now += gap(random) < 70 ? 0 : gap(random);
        decoder.feed(c, now);
        // The queue is emptied after every byte, so a code outside 1 to 291 is caught at the byte
        // that produced it.
        while (decoder.keyReady()) {
            int key = decoder.takeKey();
            ASSERT_GE(key, 1);
            ASSERT_LE(key, 128 + 163);
        }
    }
    // After one full time-out nothing may be left pending, however the stream ended.
    decoder.advanceTime(now + KeyDecoder::kEscapeTimeoutMs);
    EXPECT_EQ(decoder.msUntilSettled(now + KeyDecoder::kEscapeTimeoutMs), -1);
}

}  // namespace
}  // namespace quorvel::platform
