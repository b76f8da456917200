// The speaker as a WAV file: everything played, tones and the silences
// between them, as 16-bit mono samples at 22050 Hz, timed by the program's
// clock (so a test on a fake clock gets exact lengths). A silence longer
// than kLongestSilenceMs is kept that long, so a file of a long run holds
// its sounds and not hours of nothing. The header is kept valid after every
// tone, so the file can be read while the program runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/clock.h"
#include "host/speaker.h"

namespace quorvel::platform {

class WavSpeaker : public Speaker {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr int kLongestSilenceMs = 10000;
    static constexpr double kAmplitude = 16000.0;

    // Creates the file (an empty sound); ok() tells whether it could be.
    WavSpeaker(Clock& clock, const std::string& path);
    ~WavSpeaker() override;
    WavSpeaker(const WavSpeaker&) = delete;
    WavSpeaker& operator=(const WavSpeaker&) = delete;

    bool ok() const { return file_ != nullptr; }
    void toneOn(int frequencyHz) override;
    void toneOff() override { toneOn(0); }
    // Writes up to the clock's now and closes the file.
    void finish();

private:
    void writeUntil(std::int64_t ms);
    void writeHeader();

    Clock& clock_;
    std::FILE* file_ = nullptr;
    std::int64_t segmentStartMs_ = 0;  // on the clock
    std::int64_t fileMs_ = 0;          // where the segment starts in the file
    int frequencyHz_ = 0;              // 0: silence
    std::uint32_t samples_ = 0;        // written so far
    std::uint32_t toneSample_ = 0;     // samples since the tone began, for its phase
};

}  // namespace quorvel::platform
