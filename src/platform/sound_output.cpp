// The choice of speaker; see sound_output.h.
#include "platform/sound_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/null_host.h"
#include "platform/terminal_speaker.h"
#include "platform/wav_speaker.h"
#ifdef QUORVEL_HAVE_ALSA
#include "platform/alsa_speaker.h"
#endif

namespace quorvel::platform {

namespace {

constexpr std::string_view kWavPrefix = "wav:";
constexpr const char* kReportStart = "Quorvel sound: ";

// The parentheses join the reason into a std::string first; kReportStart is a plain pointer and
// could not be added to a literal.
SoundChoice bellBecause(const std::string& why)
{
    return {SoundBackend::bell, {}, kReportStart + ("bell (" + why + ")")};
}

}  // namespace

// Null is tested before the pointer is read or made into a string_view.
bool soundWantsDevice(const char* setting)
{
    return setting == nullptr || *setting == '\0' || std::string_view(setting) == "alsa";
}

SoundChoice chooseSound(const char* setting, bool deviceOpened, const std::string& deviceProblem)
{
    std::string_view value = setting ? setting : "";
    if (soundWantsDevice(setting)) {
        if (deviceOpened) return {SoundBackend::alsa, {}, std::string(kReportStart) + "alsa"};
        return bellBecause("no sound device: " + deviceProblem);
    }
    if (value == "bell") return {SoundBackend::bell, {}, std::string(kReportStart) + "bell"};
    if (value == "none") return {SoundBackend::none, {}, std::string(kReportStart) + "none"};
    // substr stops at the end of a short value, so "wa" merely compares unequal. "wav:out.wav"
    // leaves the path "out.wav"; "wav:" alone leaves an empty one and falls back to the bell.
    if (value.substr(0, kWavPrefix.size()) == kWavPrefix) {
        std::string path(value.substr(kWavPrefix.size()));
        if (path.empty()) return bellBecause("wav: needs a file name");
        return {SoundBackend::wav, path, kReportStart + ("wav file " + path)};
    }
    return bellBecause("QUORVEL_SOUND=" + std::string(value) + " is not alsa, wav:FILE, bell or none");
}

SoundOutput::SoundOutput(Screen& screen, Clock& clock)
{
    const char* setting = std::getenv("QUORVEL_SOUND");
    std::unique_ptr<Speaker> device;
    // Stands as the reason for the bell when the ALSA branch below is compiled out.
    std::string problem = "built without ALSA";
#ifdef QUORVEL_HAVE_ALSA
    // With a setting such as "none" the device is never opened, and chooseSound does not look at
    // deviceOpened.
    if (soundWantsDevice(setting)) device = AlsaSpeaker::open(problem);
#endif
    SoundChoice choice = chooseSound(setting, device != nullptr, problem);
    if (choice.backend == SoundBackend::wav) {
        auto file = std::make_unique<WavSpeaker>(clock, choice.wavPath);
        if (file->ok()) {
            // A speaker set here makes the switch below be skipped.
            speaker_ = std::move(file);
        } else {
            // The whole choice is replaced, so backend and report both turn to the bell, and the
            // switch then makes the TerminalSpeaker.
            choice = bellBecause("cannot write " + choice.wavPath + ": " + std::strerror(errno));
        }
    }
    // Taken only after the WAV file was tried, so that backend() names the speaker really in use.
    backend_ = choice.backend;
    if (!speaker_) {
        switch (choice.backend) {
        case SoundBackend::alsa: speaker_ = std::move(device); break;
        case SoundBackend::none: speaker_ = std::make_unique<SilentSpeaker>(); break;
        default: speaker_ = std::make_unique<TerminalSpeaker>(screen); break;
        }
    }
    report_ = choice.report;
}

void SoundOutput::report(std::FILE* to) const { std::fprintf(to, "%s\n", report_.c_str()); }

SoundOutput::~SoundOutput() = default;

}  // namespace quorvel::platform
