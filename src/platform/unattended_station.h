// The station loop's word that nobody is at the keyboard: QUORVEL_UNATTENDED
// holds how many seconds a box waits for a key (quorvel-station sets 60).
// What would have waited for the operator goes to standard error, one line
// each, which the loop writes to the station's log.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/unattended.h"

namespace quorvel::platform {

// The key wait QUORVEL_UNATTENDED's text asks for, in seconds: a whole
// number from 1 to a day; nothing for an empty, zero or garbled value (the
// program then waits for the operator as ever).
std::optional<int> unattendedKeyWaitSeconds(std::string_view text);

class StderrUnattended : public Unattended {
public:
    explicit StderrUnattended(int keyWaitSeconds) : keyWaitMs_(keyWaitSeconds * 1000) {}
    int keyWaitMs() const override { return keyWaitMs_; }
    void report(std::string_view line) override;

private:
    int keyWaitMs_;
};

// From the environment; none when the program runs attended.
std::unique_ptr<Unattended> unattendedFromEnvironment();

}  // namespace quorvel::platform
