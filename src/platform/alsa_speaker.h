// The speaker on the sound card through ALSA: a tone generator thread that
// plays the asked frequency until the tone is switched off. Tones start and
// end with a short fade and change frequency without a phase jump, so no
// click is heard; between tones the thread sleeps on a condition, and while
// it plays it blocks in the device's write.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/speaker.h"

namespace quorvel::platform {

class AlsaSpeaker : public Speaker {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kFadeMs = 5;

    // The default sound device opened, or null with why set.
    static std::unique_ptr<AlsaSpeaker> open(std::string& why);
    ~AlsaSpeaker() override;
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    void toneOn(int frequencyHz) override;
    void toneOff() override { toneOn(0); }

private:
    explicit AlsaSpeaker(void* pcm);
    void play();                         // the thread
    bool waitForTone();                  // false: the speaker is closing
    bool writeSamples(int frequencyHz);  // one period; false when it ended in silence

    void* pcm_;  // snd_pcm_t
    std::mutex mutex_;
    std::condition_variable wake_;
    int frequencyHz_ = 0;  // asked; 0 silence
    bool closing_ = false;
    double phase_ = 0.0, level_ = 0.0;  // the generator's, in the thread alone
    int sounding_ = 0;                  // Hz of the tone playing or fading
    std::thread thread_;
};

}  // namespace quorvel::platform
