// Which speaker the program plays on, chosen by QUORVEL_SOUND:
//   alsa      the sound card (the bell when no sound device opens)
//   wav:FILE  a WAV file of everything played (wav_speaker.h)
//   bell      the terminal's bell (terminal_speaker.h)
//   none      silence
// Unset or empty: alsa when a sound device opens, else bell. The choice is
// written to standard error, one line, just before the display opens.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/clock.h"
#include "host/speaker.h"
#include "textmode/screen.h"

namespace quorvel::platform {

enum class SoundBackend { alsa, wav, bell, none };

struct SoundChoice {
    SoundBackend backend = SoundBackend::bell;
    std::string wavPath;  // for wav
    std::string report;   // the line for standard error, without its line end
};

// Whether the setting (null when unset) needs the sound device opened first.
bool soundWantsDevice(const char* setting);

// The choice for a setting, given whether the sound device opened (and why
// not); a device that did not open, a file name that is empty, or a value
// not known, fall back to the bell and the report says so.
SoundChoice chooseSound(const char* setting, bool deviceOpened, const std::string& deviceProblem);

// The speaker of the running program, made from QUORVEL_SOUND.
class SoundOutput {
public:
    SoundOutput(Screen& screen, Clock& clock);
    ~SoundOutput();
    Speaker& speaker() { return *speaker_; }
    SoundBackend backend() const { return backend_; }
    void report(std::FILE* to = stderr) const;  // the choice, one line

private:
    std::unique_ptr<Speaker> speaker_;
    SoundBackend backend_ = SoundBackend::bell;
    std::string report_;
};

}  // namespace quorvel::platform
