// The speaker as a WAV file; see wav_speaker.h.
#include "platform/wav_speaker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvel::platform {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kBytesPerSample = 2;

// The low byte goes first and is taken by shifting, so the file is the same whatever the machine's
// own byte order. The value 22050 (0x5622) in four bytes becomes 22 56 00 00.
void putLittle(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void putText(std::vector<unsigned char>& out, const char* text)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// The sample index of a millisecond on the file's time line.
std::uint64_t sampleAt(std::int64_t ms) { return static_cast<std::uint64_t>(ms) * WavSpeaker::kSampleRate / 1000; }

}  // namespace

WavSpeaker::WavSpeaker(Clock& clock, const std::string& path) : clock_(clock)
{
    file_ = std::fopen(path.c_str(), "wb");
    // The time line starts at the opening, so silence before the first tone counts as a segment
    // too.
    segmentStartMs_ = clock_.milliseconds();
    if (file_) writeHeader();
}

WavSpeaker::~WavSpeaker() { finish(); }

void WavSpeaker::finish()
{
    if (!file_) return;
    // The segment still running is written before the file closes, or a last tone would be
    // missing. The null pointer left afterwards makes a second call, such as the destructor's, and
    // later tones do nothing.
    writeUntil(clock_.milliseconds());
    std::fclose(file_);
    file_ = nullptr;
}

void WavSpeaker::toneOn(int frequencyHz)
{
    frequencyHz = std::max(frequencyHz, 0);
    // Repeating the current frequency leaves the segment running, so the tone keeps its phase
    // without a click.
    if (!file_ || frequencyHz == frequencyHz_) return;
    // The finished segment needs the old frequency, so it is written before the new one is stored.
    writeUntil(clock_.milliseconds());
    frequencyHz_ = frequencyHz;
    toneSample_ = 0;
}

// The current segment, from its start to ms, appended; the next starts at ms.
void WavSpeaker::writeUntil(std::int64_t ms)
{
    std::int64_t length = std::max<std::int64_t>(ms - segmentStartMs_, 0);
    if (frequencyHz_ == 0) length = std::min<std::int64_t>(length, kLongestSilenceMs);
    segmentStartMs_ = ms;
    // Both ends are converted from the total file time, so rounding never adds up: twenty segments
    // of 1 ms give 441 samples, where twenty times a truncated 22 would give 440.
    std::uint64_t first = sampleAt(fileMs_), end = sampleAt(fileMs_ + length);
    fileMs_ += length;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(end - first) * kBytesPerSample);
    const double step = 2.0 * std::numbers::pi * frequencyHz_ / kSampleRate;
    for (std::uint64_t n = first; n < end; ++n) {
        double value = frequencyHz_ == 0 ? 0.0 : kAmplitude * std::sin(step * toneSample_++);
        auto sample = static_cast<std::int16_t>(std::lround(value));
        putLittle(bytes, static_cast<std::uint16_t>(sample), kBytesPerSample);
    }
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    samples_ += static_cast<std::uint32_t>(end - first);
    writeHeader();
}

void WavSpeaker::writeHeader()
{
    const std::uint32_t dataBytes = samples_ * kBytesPerSample;
    std::vector<unsigned char> header;
    putText(header, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so an empty sound has 36 here.
    putLittle(header, kHeaderBytes - 8 + dataBytes, 4);
    putText(header, "WAVE");
    putText(header, "fmt ");
    putLittle(header, 16, 4);  // the format chunk's size
    putLittle(header, 1, 2);   // PCM
    putLittle(header, 1, 2);   // mono
    putLittle(header, kSampleRate, 4);
    putLittle(header, kSampleRate * kBytesPerSample, 4);  // bytes a second
    putLittle(header, kBytesPerSample, 2);                // bytes a frame
    putLittle(header, 16, 2);                             // bits a sample
    putText(header, "data");
    putLittle(header, dataBytes, 4);
    // The header is overwritten in place, then the position returns to the end, where writeUntil
    // appends its next samples.
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), file_);
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
}

}  // namespace quorvel::platform
