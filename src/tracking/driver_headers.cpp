/*
 * Follows the handlers' linked headers purely through memory reads: a signature is checked first,
 * and only then is the link behind it trusted as the next address. A failed read yields a short
 * string, which ends the walk.
 */
#include "tracking/driver_headers.h"

#include "tracking/driver_chain.h"

namespace quorvel::tracking {

platform::FarAddress atOffset(platform::FarAddress handler, std::uint16_t offset)
{
    // The offset wraps within its 16 bits and never carries into the segment: 1000:FFFC plus 10 is
    // 1000:0006.
    return (handler & 0xFFFF0000u) | ((handler + offset) & 0xFFFFu);
}

std::string handlerSignature(platform::Drivers& drivers, int vector, platform::FarAddress handler)
{
    return drivers.readMemory(vector, atOffset(handler, platform::kHandlerSignatureOffset), platform::kSignatureLength);
}

platform::FarAddress previousHandler(platform::Drivers& drivers, int vector, platform::FarAddress handler)
{
    std::string bytes = drivers.readMemory(vector, atOffset(handler, platform::kHandlerPreviousOffset), 4);
    if (bytes.size() < 4) return 0;
    auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
    };
    // The bytes 00 00 00 10 give offset 0000 and segment 1000, the reverse of what DriverChain
    // writes.
    std::uint32_t offset = byte(0) | byte(1) << 8, segment = byte(2) | byte(3) << 8;
    return segment << 16 | offset;
}

ChainWalk walkRotorChain(platform::Drivers& drivers, int vector)
{
    ChainWalk walk;
    platform::FarAddress handler = drivers.vectorAddress(vector);
    for (int step = 0; step < kMaxChainWalk; ++step) {
        std::string signature = handlerSignature(drivers, vector, handler);
        // An empty vector or the chain's end also stops here, as long as address 0 shows no such
        // signature.
        if (signature.substr(0, kRotorSignature.size()) != kRotorSignature) break;
        ++walk.rotorHandlers;
        if (signature == kFlipSignature) {
            walk.flipFound = true;
            break;
        }
        handler = previousHandler(drivers, vector, handler);
    }
    return walk;
}

}  // namespace quorvel::tracking
