// The speaker on the sound card; see alsa_speaker.h.
#include "platform/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <numbers>

namespace quorvel::platform {

namespace {

constexpr unsigned kLatencyUs = 40000;  // what the device buffers: the delay from toneOn to sound
constexpr int kPeriodFrames = 480;      // 10 ms written at a time
constexpr double kAmplitude = 12000.0;

snd_pcm_t* asPcm(void* pcm) { return static_cast<snd_pcm_t*>(pcm); }

// ALSA's own complaints (no card, no configuration) would land on the
// terminal; the caller says why the device did not open instead.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(std::string& why)
{
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0) error = snd_pcm_nonblock(pcm, 0);
    if (error == 0)
        error =
            snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1, kLatencyUs);
    if (error < 0) {
        why = snd_strerror(error);
        if (pcm) snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaSpeaker>(new AlsaSpeaker(pcm));
}

AlsaSpeaker::AlsaSpeaker(void* pcm) : pcm_(pcm), thread_([this] { play(); }) {}

AlsaSpeaker::~AlsaSpeaker()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
    snd_pcm_close(asPcm(pcm_));
}

void AlsaSpeaker::toneOn(int frequencyHz)
{
    {
        std::lock_guard lock(mutex_);
        frequencyHz_ = frequencyHz > 0 ? frequencyHz : 0;
    }
    wake_.notify_one();
}

bool AlsaSpeaker::waitForTone()
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || frequencyHz_ > 0; });
    return !closing_;
}

void AlsaSpeaker::play()
{
    while (waitForTone()) {
        snd_pcm_prepare(asPcm(pcm_));
        for (;;) {
            int frequency = 0;
            {
                std::lock_guard lock(mutex_);
                if (closing_) break;
                frequency = frequencyHz_;
            }
            if (!writeSamples(frequency)) break;
        }
        // The fade played out, the device idle until the next tone.
        snd_pcm_drain(asPcm(pcm_));
    }
}

// A period of the tone, its level moved toward full (or to nothing when
// the tone is off) over kFadeMs, the phase carried on.
bool AlsaSpeaker::writeSamples(int frequencyHz)
{
    std::array<std::int16_t, kPeriodFrames> samples{};
    const double target = frequencyHz > 0 ? 1.0 : 0.0;
    const double levelStep = 1000.0 / (kFadeMs * kSampleRate);
    if (frequencyHz > 0) sounding_ = frequencyHz;  // a fading tone keeps its frequency
    const double phaseStep = 2.0 * std::numbers::pi * sounding_ / kSampleRate;
    for (auto& sample : samples) {
        level_ = level_ < target ? std::min(target, level_ + levelStep) : std::max(target, level_ - levelStep);
        sample = static_cast<std::int16_t>(std::lround(kAmplitude * level_ * std::sin(phase_)));
        phase_ = std::fmod(phase_ + phaseStep, 2.0 * std::numbers::pi);
    }
    snd_pcm_sframes_t written = snd_pcm_writei(asPcm(pcm_), samples.data(), samples.size());
    if (written < 0) snd_pcm_recover(asPcm(pcm_), static_cast<int>(written), 1);
    return level_ > 0.0 || frequencyHz > 0;
}

}  // namespace quorvel::platform
