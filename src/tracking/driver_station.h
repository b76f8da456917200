// One vector's drivers put together: the rotor with its back end, the chain
// of handlers the operator chose (in the order they were loaded, the last one
// being what the vector points at), and OrbitDRV's tracking and tuning.
// qvdrv and the tests' fake drivers build the same station.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/driver_chain.h"

namespace quorvel::tracking {

enum class HandlerKind { Rotor, RotorOrbit, Flip };

inline constexpr std::size_t kMaxChainHandlers = 8;

// "rotor", "rotor+orbit" and "flip", comma-separated, in loading order;
// false (why set) on an unknown name, an empty list or too many.
bool parseChain(std::string_view text, std::vector<HandlerKind>& chain, std::string& why);

class DriverStation {
public:
    DriverStation(const std::vector<HandlerKind>& chain, RotorBackEnd& backEnd, const RotorLimits& limits,
                  RadioBackEnd* radio, const RadioPlan& plan, DriverLog log);

    DriverChain& chain() { return chain_; }
    RotorControl& rotor() { return rotor_; }
    // The satellite name in OrbitDRV's memory; empty without OrbitDRV.
    const OrbitDriver* orbit() const { return orbits_.empty() ? nullptr : orbits_.front().get(); }

private:
    RotorControl rotor_;
    std::vector<std::unique_ptr<OrbitDriver>> orbits_;
    DriverChain chain_;
};

}  // namespace quorvel::tracking
