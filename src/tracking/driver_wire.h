// The messages between the drivers' daemon and its callers: one request,
// one answer, each a short line of text in one socket message.
//
//   VECTOR                          -> OK <address, 8 hex digits>
//   READ <address> <length>         -> OK <bytes, 2 hex digits each>
//   CALL <ax> <bx> <cx> <dx> [block] -> OK <ax> <bx> <cx> <dx> <di>
//
// Registers are 4 hex digits, the block up to 124 bytes as hex, the length
// decimal up to 128. Anything else is answered "ERR <why>".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/drivers.h"
#include "tracking/driver_chain.h"

namespace quorvel::tracking {

std::string answerRequest(DriverChain& chain, std::string_view request, std::int64_t nowMs);

std::string vectorRequest();
std::string readRequest(platform::FarAddress address, std::size_t length);
std::string callRequest(const platform::DriverRegisters& in, std::span<const std::uint8_t> block);

// False on an error answer or anything malformed.
bool parseVectorAnswer(std::string_view answer, platform::FarAddress& address);
bool parseReadAnswer(std::string_view answer, std::string& bytes);
bool parseCallAnswer(std::string_view answer, platform::DriverRegisters& out);

// The drivers of another process, reached through a transport. A vector
// that does not answer reads as empty; an unanswered call changes nothing.
class WireDrivers : public platform::Drivers {
public:
    explicit WireDrivers(platform::DriverTransport& transport) : transport_(transport) {}
    platform::FarAddress vectorAddress(int vector) override;
    std::string readMemory(int vector, platform::FarAddress address, std::size_t length) override;
    void tryAgainNow(int vector) override { transport_.tryAgainNow(vector); }

protected:
    platform::DriverRegisters interrupt(int vector, const platform::DriverRegisters& in,
                                        std::span<const std::uint8_t> block) override;

private:
    platform::DriverTransport& transport_;
};

}  // namespace quorvel::tracking
