// A pass-search observer that records what the search reports, never stops
// it for a key, and gives a fixed now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orbit/pass_search.h"

namespace quorvel::orbit {

class RecordingSearch : public PassSearchObserver {
public:
    explicit RecordingSearch(std::int32_t now = 0) : now_(now) {}
    void aosSampled(const AosSampled& crossing) override { sampledAos.push_back(crossing.aos); }
    void crossingMissed(const MissedCrossing& crossing) override
    {
        missed.push_back(std::string(crossing.rising ? "AOS " : "LOS ") + std::string(crossing.name));
    }
    void passListed(const ListedPass& listed) override { listedNumbers.push_back(listed.number); }
    bool keyPressed() override { return false; }
    std::int32_t now() override { return now_; }

    std::vector<std::int32_t> sampledAos;
    std::vector<std::string> missed;  // "AOS NAME" or "LOS NAME"
    std::vector<int> listedNumbers;

private:
    std::int32_t now_;
};

}  // namespace quorvel::orbit
