// The handlers that share one software-interrupt vector, as resident drivers
// did: each installed handler takes the vector and keeps the previous
// handler's address in its header; a call goes to the handler the vector
// points to, and a handler passes a function it does not own down the chain.
// The chain also holds the memory the callers read by address: each handler's
// header (previous address at offset 4, signature at offset 10) and
// OrbitDRV's copy of its satellite name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/drivers.h"
#include "tracking/orbit_driver.h"
#include "tracking/rotor_control.h"

namespace quorvel::tracking {

inline constexpr std::string_view kRotorSignature = "RotorDRV";
inline constexpr std::string_view kRotorOrbitSignature = "RotorDRV+OrbitDR";
inline constexpr std::string_view kFlipSignature = "RotorDRV+FlipDRV";

class DriverHandler {
public:
    virtual ~DriverHandler() = default;
    virtual std::string_view signature() const = 0;  // up to 16 characters
    // Answers a function it owns (true); false passes it down the chain.
    virtual bool handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                        std::uint16_t segment) = 0;
    virtual void tick(std::int64_t) {}
    // Text kept at kOrbitNameOffset of the handler's memory (NUL-terminated).
    virtual std::string residentName() const { return {}; }
};

// RotorDRV, and with an OrbitDriver RotorDRV with OrbitDRV in one handler.
class RotorHandler : public DriverHandler {
public:
    explicit RotorHandler(RotorControl& rotor, OrbitDriver* orbit = nullptr) : rotor_(rotor), orbit_(orbit) {}
    std::string_view signature() const override { return orbit_ ? kRotorOrbitSignature : kRotorSignature; }
    bool handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                std::uint16_t segment) override;
    void tick(std::int64_t nowMs) override;
    std::string residentName() const override { return orbit_ ? orbit_->name() : std::string(); }

private:
    RotorControl& rotor_;
    OrbitDriver* orbit_;
};

// FlipDRV: functions 7Eh (ask) and 7Fh (set).
class FlipHandler : public DriverHandler {
public:
    explicit FlipHandler(RotorControl& rotor) : rotor_(rotor) {}
    std::string_view signature() const override { return kFlipSignature; }
    bool handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                std::uint16_t segment) override;

private:
    RotorControl& rotor_;
};

inline constexpr std::size_t kHandlerMemorySize = 0x80;  // bytes of memory per handler

class DriverChain {
public:
    // Installs above the handlers installed before: the vector now points at it.
    void install(std::unique_ptr<DriverHandler> handler);
    std::size_t size() const { return handlers_.size(); }

    platform::FarAddress vectorAddress() const;
    std::string readMemory(platform::FarAddress address, std::size_t length) const;
    platform::DriverRegisters call(const platform::DriverRegisters& in, std::span<const std::uint8_t> block,
                                   std::int64_t nowMs);
    void tick(std::int64_t nowMs);

    static std::uint16_t segmentOf(std::size_t installIndex);

private:
    std::string memoryOf(std::size_t installIndex) const;

    std::vector<std::unique_ptr<DriverHandler>> handlers_;  // in order of installation
};

}  // namespace quorvel::tracking
