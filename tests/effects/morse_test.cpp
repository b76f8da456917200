/*
 * Plays Morse through a fake host and checks both what was heard and how long it took. The fake
 * speaker keeps the start and length of each tone, from which heard() rebuilds dots, dashes and
 * letter gaps, while the fake clock measures the silences that leave no tone behind. The sending
 * tests use marks of 50 ms and spaces of 75 ms.
 */
#include "effects/morse.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace quorvel::effects {
namespace {

using testing::FakeHost;

// The tones heard, as dots and dashes, with "|" wherever the silence before
// a tone is longer than one mark (a letter gap).
std::string heard(const FakeHost& fake, int markMs)
{
    std::string out;
    std::int64_t lastEnd = -1;
    for (const auto& t : fake.speaker.tones) {
        // The silence inside a letter is no longer than one mark, so only a strictly longer one is
        // a letter gap. The -1 means no tone has been heard yet, which keeps a "|" from leading
        // the text.
        if (lastEnd >= 0 && t.startMs - lastEnd > markMs) out += '|';
        out += t.durationMs == markMs ? '.' : '-';
        lastEnd = t.startMs + t.durationMs;
    }
    return out;
}

TEST(Morse, SendsTheNameWithLetterGaps)
{
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(sendMorse(host, console::ConsoleStyle{}, "ao-10", 800, 50, 75), 0);
    EXPECT_EQ(heard(fake, 50), ".-|---|-...-|.----|-----");
    const auto& tones = fake.speaker.tones;
    // Letter gap: one mark after the last element plus four spaces = 350 ms.
    EXPECT_EQ(tones[2].startMs - (tones[1].startMs + tones[1].durationMs), 350);
    EXPECT_EQ(tones[0].frequency, 800);
    EXPECT_EQ(tones[1].durationMs, 150);
}

TEST(Morse, TableCornersAndUnknownCharacters)
{
    struct Case {
        char c;
        std::string_view code;
    };
    // In the table 1 is a dash and 0 a dot. A character without a code gives one space, not an
    // empty string, and a lower-case letter is found too.
    for (Case c : {Case{'.', "01010"}, Case{'$', "000101"}, Case{'*', "10001"}, Case{'#', " "}, Case{'(', " "},
                   Case{' ', " "}, Case{'q', "1101"}})
        EXPECT_EQ(morseCode(c.c), c.code) << c.c;
}

TEST(Morse, WordSpaceIsSilenceOfSixSpacesPlusTheGaps)
{
    FakeHost fake;
    auto host = fake.host();
    std::int64_t start = fake.clock.milliseconds();
    sendMorseChar(host, console::ConsoleStyle{}, '#', 800, 50, 75);
    EXPECT_TRUE(fake.speaker.tones.empty());
    // 450 + 50 + 300 = 800 ms: the gap that ends a letter follows even when nothing sounded.
    EXPECT_EQ(fake.clock.milliseconds() - start, 6 * 75 + 50 + 4 * 75);
}

TEST(Morse, AKeyStopsBetweenLettersAndStaysWaiting)
{
    FakeHost fake;
    auto host = fake.host();
    fake.keyboard.keyAfter(10, 'z');  // during the first letter
    EXPECT_EQ(sendMorse(host, console::ConsoleStyle{}, "AO", 800, 50, 75), 1);
    EXPECT_EQ(heard(fake, 50), ".-");
    // The key that stopped the sending is left unread for the caller.
    EXPECT_EQ(fake.keyboard.pending(), 1u);
}

TEST(Morse, MutedKeepsTheTimingWithoutTone)
{
    FakeHost fake;
    auto host = fake.host();
    console::ConsoleStyle muted;
    muted.soundMuted = true;
    std::int64_t start = fake.clock.milliseconds();
    sendMorse(host, muted, "E", 800, 50, 75);
    EXPECT_TRUE(fake.speaker.tones.empty());
    // E is a single dot: 50 ms for the silent mark, then the letter gap of 50 + 4 * 75 = 350 ms,
    // 400 ms in all.
    EXPECT_EQ(fake.clock.milliseconds() - start, 50 + 50 + 300);
}

}  // namespace
}  // namespace quorvel::effects
