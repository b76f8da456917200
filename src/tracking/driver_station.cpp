/*
 * Turns the operator's list of driver names into handlers stacked on one vector. parseChain checks
 * the text and keeps its order, and the constructor installs in that order, so the last name
 * receives calls first. All handlers steer the same rotor, while each "rotor+orbit" entry gets an
 * OrbitDriver of its own.
 */
#include "tracking/driver_station.h"

namespace quorvel::tracking {

bool parseChain(std::string_view text, std::vector<HandlerKind>& chain, std::string& why)
{
    chain.clear();
    while (true) {
        std::size_t comma = text.find(',');
        // Without a comma the rest of the text is the name. Empty text, a doubled comma or a
        // trailing one gives an empty name, which is refused as unknown.
        std::string_view name = text.substr(0, comma);
        if (name == "rotor")
            chain.push_back(HandlerKind::Rotor);
        else if (name == "rotor+orbit")
            chain.push_back(HandlerKind::RotorOrbit);
        else if (name == "flip")
            chain.push_back(HandlerKind::Flip);
        else {
            why = "unknown driver \"" + std::string(name) + "\" (rotor, rotor+orbit or flip)";
            return false;
        }
        // Tested after the push, so the ninth name fails. On false the chain still holds the names
        // taken so far.
        if (chain.size() > kMaxChainHandlers) {
            why = "at most " + std::to_string(kMaxChainHandlers) + " drivers on one vector";
            return false;
        }
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

DriverStation::DriverStation(const std::vector<HandlerKind>& chain, RotorBackEnd& backEnd, const RotorLimits& limits,
                             RadioBackEnd* radio, const RadioPlan& plan, DriverLog log)
    : rotor_(backEnd, limits, std::move(log))
{
    for (HandlerKind kind : chain) {
        switch (kind) {
        case HandlerKind::Rotor: chain_.install(std::make_unique<RotorHandler>(rotor_)); break;
        case HandlerKind::RotorOrbit:
            // orbits_ owns the driver and the handler only borrows it. The pointer stays valid
            // when the vector grows, because only the unique_ptr moves.
            orbits_.push_back(std::make_unique<OrbitDriver>(rotor_, radio, plan));
            chain_.install(std::make_unique<RotorHandler>(rotor_, orbits_.back().get()));
            break;
        case HandlerKind::Flip: chain_.install(std::make_unique<FlipHandler>(rotor_)); break;
        }
        rotor_.log(std::string("driver loaded: ") + (kind == HandlerKind::Rotor        ? "RotorDRV"
                                                     : kind == HandlerKind::RotorOrbit ? "RotorDRV+OrbitDRV"
                                                                                       : "FlipDRV"));
    }
}

}  // namespace quorvel::tracking
