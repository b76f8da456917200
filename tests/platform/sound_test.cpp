// The speakers QUORVEL_SOUND chooses: the choice itself, and the WAV file on
// the fake clock, measured as a listener would (tone lengths and pitches
// from the samples) for the system's sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "console/toolkit.h"
#include "effects/morse.h"
#include "platform/sound_output.h"
#include "platform/wav_speaker.h"
#include "scheduler/alarm.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::FakeClock;

struct ChoiceCase {
    const char* setting;  // null: unset
    bool deviceOpens;
    SoundBackend backend;
    const char* report;
};

TEST(SoundChoice, FollowsTheSettingAndFallsBackToTheBell)
{
    const ChoiceCase cases[] = {
        {nullptr, true, SoundBackend::alsa, "Quorvel sound: alsa"},
        {"", true, SoundBackend::alsa, "Quorvel sound: alsa"},
        {nullptr, false, SoundBackend::bell, "Quorvel sound: bell (no sound device: busy)"},
        {"alsa", true, SoundBackend::alsa, "Quorvel sound: alsa"},
        {"alsa", false, SoundBackend::bell, "Quorvel sound: bell (no sound device: busy)"},
        {"bell", true, SoundBackend::bell, "Quorvel sound: bell"},
        {"none", true, SoundBackend::none, "Quorvel sound: none"},
        {"wav:out.wav", false, SoundBackend::wav, "Quorvel sound: wav file out.wav"},
        {"wav:", true, SoundBackend::bell, "Quorvel sound: bell (wav: needs a file name)"},
        {"ALSA", true, SoundBackend::bell,
         "Quorvel sound: bell (QUORVEL_SOUND=ALSA is not alsa, wav:FILE, bell or none)"},
    };
    for (const ChoiceCase& c : cases) {
        SoundChoice choice = chooseSound(c.setting, c.deviceOpens, "busy");
        EXPECT_EQ(choice.backend, c.backend) << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(choice.report, c.report);
    }
    EXPECT_EQ(chooseSound("wav:/tmp/a b.wav", false, "").wavPath, "/tmp/a b.wav");
    EXPECT_TRUE(soundWantsDevice(nullptr));
    EXPECT_TRUE(soundWantsDevice("alsa"));
    EXPECT_FALSE(soundWantsDevice("bell"));
    EXPECT_FALSE(soundWantsDevice("wav:x.wav"));
}

// A WAV file as its samples, the header checked on the way.
std::vector<std::int16_t> readWav(const std::string& bytes)
{
    auto little = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(little(4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little(16, 4), 16u);
    EXPECT_EQ(little(20, 2), 1u);  // PCM
    EXPECT_EQ(little(22, 2), 1u);  // mono
    EXPECT_EQ(little(24, 4), 22050u);
    EXPECT_EQ(little(28, 4), 44100u);
    EXPECT_EQ(little(32, 2), 2u);
    EXPECT_EQ(little(34, 2), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(little(40, 4), bytes.size() - 44);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// A stretch of the file: a tone (frequency > 0) or a silence, in ms.
struct Stretch {
    double startMs, lengthMs, frequencyHz;
};

// Tones are runs of samples with no two zeros in a row; the frequency comes
// from the first and last rising zero crossings, placed between samples by
// linear interpolation.
std::vector<Stretch> stretchesOf(const std::vector<std::int16_t>& s)
{
    constexpr double kRate = 22050.0;
    auto ms = [](std::size_t samples) { return static_cast<double>(samples) * 1000.0 / kRate; };
    std::vector<Stretch> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t start = i;
        bool silent = s[i] == 0 && (i + 1 >= s.size() || s[i + 1] == 0);
        if (silent) {
            while (i < s.size() && s[i] == 0) ++i;
            out.push_back({ms(start), ms(i - start), 0.0});
            continue;
        }
        while (i < s.size() && !(s[i] == 0 && (i + 1 >= s.size() || s[i + 1] == 0))) ++i;
        double first = -1, last = -1;
        int crossings = 0;
        for (std::size_t k = start + 1; k < i; ++k)
            if (s[k - 1] < 0 && s[k] >= 0) {
                double at = static_cast<double>(k - 1) + s[k - 1] / static_cast<double>(s[k - 1] - s[k]);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        double frequency = crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
        out.push_back({ms(start), ms(i - start), frequency});
    }
    return out;
}

class WavSoundTest : public ::testing::Test {
protected:
    std::vector<Stretch> played()
    {
        speaker.finish();
        return stretchesOf(readWav(scratch.read("out.wav")));
    }
    void expectTone(const Stretch& s, double hz, double ms)
    {
        EXPECT_NEAR(s.frequencyHz, hz, hz * 0.01) << "at " << s.startMs << " ms";
        EXPECT_NEAR(s.lengthMs, ms, 5.0) << "at " << s.startMs << " ms";
    }
    void expectSilence(const Stretch& s, double ms)
    {
        EXPECT_EQ(s.frequencyHz, 0.0) << "at " << s.startMs << " ms";
        EXPECT_NEAR(s.lengthMs, ms, 5.0) << "at " << s.startMs << " ms";
    }

    testing::ScratchDir scratch;
    testing::FakeHost fake;
    WavSpeaker speaker{fake.clock, (scratch.path() / "out.wav").string()};
    Host host{fake.screen, fake.keyboard, fake.clock, speaker, fake.commands};
    console::ConsoleStyle style;
};

TEST_F(WavSoundTest, TonesAndSilencesAreWrittenSampleForSampleOnTheClock)
{
    fake.clock.sleepMs(100);
    speaker.toneOn(800);
    fake.clock.sleepMs(50);
    speaker.toneOff();
    fake.clock.sleepMs(20);
    speaker.finish();
    std::vector<std::int16_t> s = readWav(scratch.read("out.wav"));
    ASSERT_EQ(s.size(), 3748u);  // 170 ms at 22050 a second
    EXPECT_EQ(s[2204], 0);       // the silence before
    EXPECT_EQ(s[2205], 0);       // the tone begins at phase 0
    EXPECT_EQ(s[2206], static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * 800 / 22050))));
    EXPECT_EQ(s[3307 + 1], 0);  // 150 ms: silence again
}

TEST_F(WavSoundTest, ALongSilenceIsKeptTenSecondsLong)
{
    speaker.toneOn(1000);
    fake.clock.sleepMs(30);
    speaker.toneOff();
    fake.clock.sleepMs(3600 * 1000);
    speaker.toneOn(500);
    fake.clock.sleepMs(40);
    std::vector<Stretch> s = played();
    ASSERT_EQ(s.size(), 3u);
    expectTone(s[0], 1000, 30);
    expectSilence(s[1], 10000);
    expectTone(s[2], 500, 40);
}

TEST_F(WavSoundTest, TheBoxBeepIsFiftyMillisecondsAt800Hz)
{
    console::messageBox(host, style, "Hello", console::kMessageTimed, 1, 14, 100);
    std::vector<Stretch> s = played();
    ASSERT_GE(s.size(), 1u);
    expectTone(s[0], 800, 50);
}

TEST_F(WavSoundTest, TheSirenSweepsUpAndDownInHundredMillisecondSteps)
{
    scheduler::soundSiren(host, style, 1, 1);
    std::vector<Stretch> s = played();
    // One unbroken sound: each step is measured in its own 100 ms.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].lengthMs, 2000, 5);
    std::vector<std::int16_t> samples = readWav(scratch.read("out.wav"));
    const int up[] = {100, 225, 350, 475, 600, 725, 850, 975, 1100, 1225};
    for (int step = 0; step < 20; ++step) {
        int hz = step < 10 ? up[step] : up[19 - step] + 125;
        auto from = samples.begin() + step * 2205;
        std::vector<std::int16_t> part(from, from + 2205);
        // Each step starts at phase 0: its samples alone make one tone.
        std::vector<Stretch> one = stretchesOf(part);
        ASSERT_FALSE(one.empty());
        EXPECT_NEAR(one[0].frequencyHz, hz, hz * 0.01) << "step " << step;
    }
}

TEST_F(WavSoundTest, MorseMarksAndSpacesFollowTheUnits)
{
    // "A-0" at 700 Hz, mark 60 ms, space 80 ms: dot dash, dash dot dot dot
    // dash, dash dash dash dash dash; letters one mark and four spaces apart.
    effects::sendMorse(host, style, "A-0", 700, 60, 80);
    std::vector<Stretch> s = played();
    const int elements[] = {1, 3, /**/ 3, 1, 1, 1, 3, /**/ 3, 3, 3, 3, 3};
    const int letterEnds[] = {1, 6};  // index of the last element of each letter but the last
    ASSERT_EQ(s.size(), 2u * 12u);
    std::size_t at = 0;
    for (int e = 0; e < 12; ++e) {
        expectTone(s[at++], 700, elements[e] * 60.0);
        bool endOfLetter = e == letterEnds[0] || e == letterEnds[1] || e == 11;
        expectSilence(s[at++], 60.0 + (endOfLetter ? 4 * 80.0 : 0.0));
    }
}

TEST_F(WavSoundTest, AWordSpaceIsSixSpacesMore)
{
    effects::sendMorse(host, style, "E#E", 800, 50, 75);
    std::vector<Stretch> s = played();
    ASSERT_EQ(s.size(), 4u);
    expectTone(s[0], 800, 50);
    // E's gap, the word space (six spaces and a mark) and its letter gap.
    expectSilence(s[1], 50 + 300 + 450 + 50 + 300);
    expectTone(s[2], 800, 50);
}

}  // namespace
}  // namespace quorvel::platform
