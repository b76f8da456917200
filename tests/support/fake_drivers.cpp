// The fake drivers; see fake_drivers.h.
#include "support/fake_drivers.h"

#include <cstdio>

namespace quorvel::testing {

// Answers driver calls by running them through handler chains, one per vector, each with its own
// simulated rotor and radio. load() builds that set, and the calls find it again through
// station(). Each call also sets the inherited answered_, which separates a real reply from
// silence the test asked for. Chains get their time from the shared clock, but only when called or
// ticked, so a test moves the clock and then calls tick().
FakeDrivers::Vector::Vector(const std::vector<tracking::HandlerKind>& chain, const FakeDriverOptions& options,
                            tracking::DriverLog log)
    : rotor(options.azimuthRate, options.elevationRate),
      station(chain, rotor, options.limits, &radio, options.radio, std::move(log))
{
}

tracking::DriverStation& FakeDrivers::load(int vector, const std::vector<tracking::HandlerKind>& chain,
                                           const FakeDriverOptions& options)
{
    auto& slot = vectors_[vector];
    // Each Vector is a separate heap object, so references from load() survive the loading of
    // other vectors. Loading the same vector again destroys the old object and ends them.
    slot = std::make_unique<Vector>(chain, options, [this](const std::string& line) { log.push_back(line); });
    return slot->station;
}

void FakeDrivers::install(int vector, std::unique_ptr<tracking::DriverHandler> handler)
{
    // An empty vector first gets a chain with no handlers and default options; a loaded one keeps
    // its chain, rotor and radio.
    if (!vectors_.count(vector)) load(vector, {});
    vectors_[vector]->station.chain().install(std::move(handler));
}

tracking::DriverStation* FakeDrivers::station(int vector)
{
    auto found = vectors_.find(vector);
    return found == vectors_.end() ? nullptr : &found->second->station;
}

tracking::SimulatedRotor* FakeDrivers::rotor(int vector)
{
    auto found = vectors_.find(vector);
    return found == vectors_.end() ? nullptr : &found->second->rotor;
}

void FakeDrivers::tick()
{
    for (auto& [vector, drivers] : vectors_) drivers->station.chain().tick(clock_.milliseconds());
}

platform::FarAddress FakeDrivers::vectorAddress(int vector)
{
    auto* drivers = station(vector);
    // An empty vector and a silent one both give address 0; answered_ is true for the first and
    // false for the second.
    answered_ = !vectorSilent;
    return drivers && answered_ ? drivers->chain().vectorAddress() : 0;
}

std::string FakeDrivers::readMemory(int vector, platform::FarAddress address, std::size_t length)
{
    ++memoryReads;
    answered_ = true;
    auto* drivers = station(vector);
    return drivers ? drivers->chain().readMemory(address, length) : std::string();
}

platform::DriverRegisters FakeDrivers::interrupt(int vector, const platform::DriverRegisters& in,
                                                 std::span<const std::uint8_t> block)
{
    auto* drivers = station(vector);
    auto silent = silentCalls.find(in.ah());
    // The count belongs to the AH value, across all vectors. With silentCalls[2] = 2, the first
    // two calls with AH 2 come back unanswered, the third reaches the chain, and the count stays
    // at 0.
    answered_ = silent == silentCalls.end() || silent->second <= 0;
    if (!answered_) --silent->second;
    platform::DriverRegisters out = drivers && answered_ ? drivers->chain().call(in, block, clock_.milliseconds()) : in;
    // Unanswered calls and calls to empty vectors are recorded too, with out equal to in.
    calls.push_back({vector, in, out, std::vector<std::uint8_t>(block.begin(), block.end())});
    return out;
}

std::vector<std::string> FakeDrivers::functions() const
{
    std::vector<std::string> names;
    for (const Call& call : calls) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", call.in.ah());
        names.push_back(text);
    }
    return names;
}

}  // namespace quorvel::testing
