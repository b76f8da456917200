// Drivers for tests: each vector holds a chain of the real handlers (loaded
// in the order given, the last one being what the vector points at) around a
// simulated rotor on the FakeClock's time line; every call is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/drivers.h"
#include "support/fakes.h"
#include "tracking/driver_station.h"

namespace quorvel::testing {

class RecordingRadio : public tracking::RadioBackEnd {
public:
    struct Setting {
        std::int64_t downlinkHz, uplinkHz;
    };
    void tune(std::int64_t downlinkHz, std::int64_t uplinkHz) override { settings.push_back({downlinkHz, uplinkHz}); }
    std::vector<Setting> settings;
};

struct FakeDriverOptions {
    tracking::RotorLimits limits;
    double azimuthRate = 6, elevationRate = 6;  // degrees per second
    tracking::RadioPlan radio;
};

class FakeDrivers : public platform::Drivers {
public:
    explicit FakeDrivers(FakeClock& clock) : clock_(clock) {}

    // Loads a chain on the vector (replacing what was there).
    tracking::DriverStation& load(int vector, const std::vector<tracking::HandlerKind>& chain,
                                  const FakeDriverOptions& options = {});
    void unload(int vector) { vectors_.erase(vector); }
    // A handler of the test's own put above the vector's chain.
    void install(int vector, std::unique_ptr<tracking::DriverHandler> handler);
    tracking::DriverStation* station(int vector);
    tracking::SimulatedRotor* rotor(int vector);
    RecordingRadio& radio(int vector) { return vectors_.at(vector)->radio; }
    void tick();  // the drivers' own timer work at the clock's time

    platform::FarAddress vectorAddress(int vector) override;
    std::string readMemory(int vector, platform::FarAddress address, std::size_t length) override;

    struct Call {
        int vector;
        platform::DriverRegisters in, out;
        std::vector<std::uint8_t> block;
    };
    // Drivers that do not answer: the next n calls of a function (by AH),
    // or every look at the vector while vectorSilent, come back unanswered
    // with the registers as sent.
    std::map<std::uint8_t, int> silentCalls;
    bool vectorSilent = false;
    int triesAgain = 0;  // tryAgainNow calls
    void tryAgainNow(int) override { ++triesAgain; }

    std::vector<Call> calls;       // every call, resident drivers or not
    std::vector<std::string> log;  // the drivers' log lines
    int memoryReads = 0;
    // "AH" of each call as two hex digits ("00", "7F"), in order.
    std::vector<std::string> functions() const;

protected:
    platform::DriverRegisters interrupt(int vector, const platform::DriverRegisters& in,
                                        std::span<const std::uint8_t> block) override;

private:
    struct Vector {
        Vector(const std::vector<tracking::HandlerKind>& chain, const FakeDriverOptions& options,
               tracking::DriverLog log);
        tracking::SimulatedRotor rotor;
        RecordingRadio radio;
        tracking::DriverStation station;
    };
    FakeClock& clock_;
    std::map<int, std::unique_ptr<Vector>> vectors_;
};

}  // namespace quorvel::testing
