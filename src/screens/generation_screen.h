// The generation screen: the step and end time framed at the top, the
// progress columns below, one line per pass as the search finds it (a bad
// crossing overwrites the line and sounds a short tone), and a key that
// ends the generation.
#pragma once

#include <cstdint>

#include "console/toolkit.h"
#include "host/host.h"
#include "orbit/pass_search.h"

namespace quorvel::scheduler {

// The frame and headings; the output window is left on the rows under them.
void drawGenerationScreen(platform::Host& host, const console::ConsoleStyle& style, int minKepTimeStep,
                          std::int32_t endTime);

// The pass search's progress on the screen's current output window. A key
// ends the search and is read; the clock is the host's.
class GenerationProgress final : public orbit::PassSearchObserver {
public:
    GenerationProgress(platform::Host& host, bool soundMuted) : host_(host), soundMuted_(soundMuted) {}

    void aosSampled(const orbit::AosSampled& crossing) override;
    void crossingMissed(const orbit::MissedCrossing& crossing) override;
    void passListed(const orbit::ListedPass& listed) override;
    bool keyPressed() override;
    std::int32_t now() override;

private:
    platform::Host& host_;
    bool soundMuted_;  // the operator's mute: no tone at a bad crossing
};

}  // namespace quorvel::scheduler
