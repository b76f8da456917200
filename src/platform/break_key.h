// The break key on SIGINT: caught, the signal sets a flag; released, the
// handler that was there before (the one that ends Quorvel tidily) is back.
#pragma once

#include <signal.h>

#include "host/break_key.h"

namespace quorvel::platform {

class SignalBreakKey : public BreakKey {
public:
    ~SignalBreakKey() override { releaseBreak(); }
    void catchBreak() override;
    void releaseBreak() override;
    bool takeBreak() override;

private:
    bool caught_ = false;
    struct sigaction previous_ {};
};

}  // namespace quorvel::platform
