// The resident tracking drivers as the host offers them: one software-interrupt
// vector holds a chain of handlers (RotorDRV, RotorDRV with OrbitDRV, FlipDRV),
// each with a header in its own memory; a caller reads the vector, reads the
// handlers' memory by address and calls a function by registers.
//
// On the station a small daemon (qvdrv) plays the resident programs, one per
// vector; tests load a chain of the same handlers in a fake. Addresses are
// real-mode far pointers (segment in the high word, offset in the low word),
// meaningful only within the memory of the vector's drivers.
//
// Header of a handler, relative to its entry address:
//   offset 4: 4 bytes, the previous handler's address (offset word, then
//             segment word), little-endian;
//   offset 10: the signature, "RotorDRV" in bytes 0-7, "+OrbitDR" in bytes
//             8-15 when OrbitDRV is part of it, or the 16 bytes
//             "RotorDRV+FlipDRV" for FlipDRV.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quorvel::platform {

inline constexpr int kDefaultDriverVector = 0x63;
inline constexpr std::size_t kHandlerPreviousOffset = 4;
inline constexpr std::size_t kHandlerSignatureOffset = 10;
inline constexpr std::size_t kSignatureLength = 16;
inline constexpr std::size_t kMaxMemoryRead = 128;  // bytes per readMemory

// A far pointer: segment << 16 | offset. 0 is the empty vector.
using FarAddress = std::uint32_t;
inline constexpr FarAddress farAddress(std::uint16_t segment, std::uint16_t offset)
{
    return static_cast<FarAddress>(segment) << 16 | offset;
}

// The registers of one call. AH selects the function; AL, BX, CX and DX carry
// its inputs; the results come back in AX, BX, CX, DX and DI (DI:DX is a far
// pointer for OrbitDRV function F9h).
struct DriverRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0;

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
    void setAh(std::uint8_t value) { ax = static_cast<std::uint16_t>(value << 8 | (ax & 0xFF)); }
    void setAl(std::uint8_t value) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | value); }
};

inline DriverRegisters driverCall(std::uint8_t ah, std::uint8_t al = 0)
{
    DriverRegisters registers;
    registers.ax = static_cast<std::uint16_t>(ah << 8 | al);
    return registers;
}

// The blocks a caller hands to the drivers by address (ES:BX or DS:DX). On the
// host the bytes travel with the call; the driver keeps its own copy.
// Numbers little-endian, reals IEEE 754.
struct OrbitElementBlock {  // OrbitDRV FBh
    std::array<std::uint8_t, 124> bytes{};
};
struct OrbitSiteBlock {  // OrbitDRV FCh
    std::array<std::uint8_t, 44> bytes{};
};
struct RotorNameBlock {  // RotorDRV 0Bh
    std::array<std::uint8_t, 8> bytes{};
};
struct ModifiedJulianBlock {  // OrbitDRV FAh: now, as a Modified Julian Date
    std::array<std::uint8_t, 8> bytes{};
};
inline constexpr std::size_t kMaxDriverBlock = sizeof(OrbitElementBlock::bytes);

class Drivers {
public:
    virtual ~Drivers() = default;

    // The handler the vector points to; 0 when nothing is resident there (or
    // the drivers do not answer in time: then they count as not resident).
    virtual FarAddress vectorAddress(int vector) = 0;
    // Up to length bytes (at most kMaxMemoryRead) of the vector's drivers'
    // memory from address on; memory that holds nothing reads as zeros; an
    // empty result when the drivers are not there.
    virtual std::string readMemory(int vector, FarAddress address, std::size_t length) = 0;
    // One software interrupt on the vector. block: the bytes the call's
    // pointer register points at (none for most functions). A function that
    // no handler owns, or a vector without drivers, gives the registers back
    // unchanged.
    DriverRegisters call(int vector, const DriverRegisters& in, std::span<const std::uint8_t> block = {})
    {
        return interrupt(vector, in, block);
    }
    DriverRegisters call(int vector, const DriverRegisters& in, const OrbitElementBlock& block)
    {
        return interrupt(vector, in, block.bytes);
    }
    DriverRegisters call(int vector, const DriverRegisters& in, const OrbitSiteBlock& block)
    {
        return interrupt(vector, in, block.bytes);
    }
    DriverRegisters call(int vector, const DriverRegisters& in, const RotorNameBlock& block)
    {
        return interrupt(vector, in, block.bytes);
    }
    DriverRegisters call(int vector, const DriverRegisters& in, const ModifiedJulianBlock& block)
    {
        return interrupt(vector, in, block.bytes);
    }

    // Whether the last vectorAddress, readMemory or call was answered. An
    // empty vector answers (it is empty); drivers that did not answer in
    // time, or went away, did not: their registers came back unchanged and
    // mean nothing.
    bool answered() const { return answered_; }
    // After a call that was not answered the drivers may be left alone for
    // a while; a caller that must get through (a load at a hand-over) asks
    // for the next call to try them at once.
    virtual void tryAgainNow(int) {}

protected:
    virtual DriverRegisters interrupt(int vector, const DriverRegisters& in, std::span<const std::uint8_t> block) = 0;
    bool answered_ = true;
};

// The way to a vector's drivers when they live in another process (the
// daemon qvdrv): one request, one answer, each at most kMaxWireMessage bytes.
// False when no answer came: nothing there, or not in time.
inline constexpr std::size_t kMaxWireMessage = 512;
class DriverTransport {
public:
    virtual ~DriverTransport() = default;
    virtual bool exchange(int vector, const std::string& request, std::string& answer) = 0;
    virtual void tryAgainNow(int) {}  // forget any holding back after a time-out
    // True when the last exchange failed because nothing is there (no
    // drivers at all), not because an answer did not come.
    virtual bool nothingThere() const { return false; }
};

// Drivers for a host without any: every vector is empty.
class NoDrivers : public Drivers {
public:
    FarAddress vectorAddress(int) override { return 0; }
    std::string readMemory(int, FarAddress, std::size_t) override { return {}; }

protected:
    DriverRegisters interrupt(int, const DriverRegisters& in, std::span<const std::uint8_t>) override { return in; }
};

// The one NoDrivers a host without drivers points at.
inline Drivers& noDrivers()
{
    static NoDrivers none;
    return none;
}

}  // namespace quorvel::platform
