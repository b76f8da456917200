/*
 * Passes each driver call from the newest handler down to the first one that answers, and makes up
 * the memory image callers would find at a handler's address. A handler's segment follows from its
 * place in the installation order, and the vector address, the links between headers and memory
 * reads all derive from it. Headers are built afresh on each read, so they follow the current
 * satellite name. The handlers hold references to a rotor owned elsewhere, which must outlive the
 * chain.
 */
#include "tracking/driver_chain.h"

#include <algorithm>

#include "tracking/driver_blocks.h"

namespace quorvel::tracking {

namespace {

constexpr std::uint16_t kFirstSegment = 0x1000;
// The first handler sits at segment 1000h, the second at 1100h. Handler memory is far smaller than
// this spacing, so the images do not overlap.
constexpr std::uint16_t kSegmentStep = 0x0100;

}  // namespace

bool RotorHandler::handle(platform::DriverRegisters& registers, std::span<const std::uint8_t> block, std::int64_t nowMs,
                          std::uint16_t segment)
{
    // Brings the rotor up to nowMs first, so that the status and positions read below are current.
    // This happens even for a function that is then passed on.
    rotor_.update(nowMs);
    switch (registers.ah()) {
    case 0x00: registers.setAl(rotor_.status()); return true;
    case 0x03: {
        RotorPositions positions = rotor_.positions();
        registers.ax = static_cast<std::uint16_t>(positions.currentElevation);
        registers.bx = static_cast<std::uint16_t>(positions.currentAzimuth);
        registers.cx = static_cast<std::uint16_t>(positions.targetElevation);
        registers.dx = static_cast<std::uint16_t>(positions.targetAzimuth);
        return true;
    }
    case 0x04:
        // The casts restore the sign: DX = FFFBh is a target azimuth of -5. DX and CX have the
        // same roles as in function 03h.
        rotor_.setTarget(static_cast<std::int16_t>(registers.dx), static_cast<std::int16_t>(registers.cx), nowMs);
        return true;
    case 0x05: rotor_.setSatelliteName({}); return true;  // a new satellite follows
    case 0x09: rotor_.setTracking(registers.al() != 0, nowMs); return true;
    case 0x0B: rotor_.setSatelliteName(readRotorNameBlock(block)); return true;
    case 0x0C: return true;  // OrbitDRV is being loaded: nothing of RotorDRV's own changes
    case 0x15: rotor_.setDisplay(registers.al()); return true;
    // Functions listed above never reach OrbitDRV. Without it the result is false and the call
    // goes on to the handler below.
    default: return orbit_ && orbit_->handle(registers, block, nowMs, segment);
    }
}

void RotorHandler::tick(std::int64_t nowMs)
{
    rotor_.service(nowMs);
    if (orbit_) orbit_->tick(nowMs);
}

bool FlipHandler::handle(platform::DriverRegisters& registers, std::span<const std::uint8_t>, std::int64_t nowMs,
                         std::uint16_t)
{
    switch (registers.ah()) {
    case 0x7E: registers.setAl(rotor_.flipped() ? 1 : 0); return true;
    case 0x7F: rotor_.setFlip((registers.al() & 1) != 0, nowMs); return true;
    default: return false;
    }
}

std::uint16_t DriverChain::segmentOf(std::size_t installIndex)
{
    return static_cast<std::uint16_t>(kFirstSegment + kSegmentStep * installIndex);
}

void DriverChain::install(std::unique_ptr<DriverHandler> handler) { handlers_.push_back(std::move(handler)); }

platform::FarAddress DriverChain::vectorAddress() const
{
    return handlers_.empty() ? 0 : platform::farAddress(segmentOf(handlers_.size() - 1), 0);
}

// A handler's memory: a short jump over the header, the previous handler's
// address, the signature, and OrbitDRV's satellite name.
std::string DriverChain::memoryOf(std::size_t index) const
{
    std::string memory(kHandlerMemorySize, '\0');
    memory[0] = '\xEB';
    // A short jump counts from the end of its own two bytes, hence the 2 taken off to land on
    // kOrbitNameOffset.
    memory[1] = static_cast<char>(kOrbitNameOffset - 2);
    platform::FarAddress previous = index == 0 ? 0 : platform::farAddress(segmentOf(index - 1), 0);
    // Low byte first, offset before segment: the second handler stores 1000:0000 as 00 00 00 10.
    // The first handler stores zero, which marks the end of the chain.
    for (int i = 0; i < 4; ++i)
        memory[platform::kHandlerPreviousOffset + static_cast<std::size_t>(i)] = static_cast<char>(previous >> (8 * i));
    std::string_view signature = handlers_[index]->signature().substr(0, platform::kSignatureLength);
    memory.replace(platform::kHandlerSignatureOffset, signature.size(), signature);
    // Cut one short of the field so that a NUL from the zero fill always ends the name.
    std::string name = handlers_[index]->residentName().substr(0, kOrbitNameSize - 1);
    memory.replace(kOrbitNameOffset, name.size(), name);
    return memory;
}

std::string DriverChain::readMemory(platform::FarAddress address, std::size_t length) const
{
    length = std::min(length, platform::kMaxMemoryRead);
    // Bytes outside a handler's memory read as zero, and the result has the full clamped length
    // even when no handler matches.
    std::string bytes(length, '\0');
    auto segment = static_cast<std::uint16_t>(address >> 16);
    auto offset = static_cast<std::uint16_t>(address & 0xFFFF);
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (segmentOf(i) != segment || offset >= kHandlerMemorySize) continue;
        std::string memory = memoryOf(i);
        // A read stops at the end of the handler's memory: 16 bytes from offset 78h give 8 real
        // bytes and 8 zeros.
        std::size_t count = std::min(length, kHandlerMemorySize - offset);
        bytes.replace(0, count, memory, offset, count);
    }
    return bytes;
}

platform::DriverRegisters DriverChain::call(const platform::DriverRegisters& in, std::span<const std::uint8_t> block,
                                            std::int64_t nowMs)
{
    platform::DriverRegisters registers = in;
    for (std::size_t i = handlers_.size(); i-- > 0;) {
        if (handlers_[i]->handle(registers, block, nowMs, segmentOf(i))) return registers;
    }
    // When no handler answers, the caller's registers come back as sent, without anything a
    // declining handler may have written to the copy.
    return in;
}

void DriverChain::tick(std::int64_t nowMs)
{
    for (auto& handler : handlers_) handler->tick(nowMs);
}

}  // namespace quorvel::tracking
