// The daemon's messages: every request form round-trips through the callers'
// side, and junk of any kind gets an error answer.
#include <gtest/gtest.h>

#include "support/fake_drivers.h"
#include "tracking/driver_blocks.h"
#include "tracking/driver_headers.h"
#include "tracking/driver_wire.h"

namespace quorvel::tracking {
namespace {

// The daemon's answering, in process, behind a transport that can also stay silent.
class LoopbackTransport : public platform::DriverTransport {
public:
    explicit LoopbackTransport(DriverChain& chain) : chain_(chain) {}
    // Each request is recorded before the silent check, so one that gets no answer still shows in
    // requests. A silent exchange returns false and leaves answer as it was. The int argument is
    // ignored, since the answer is computed on the spot.
    bool exchange(int, const std::string& request, std::string& answer) override
    {
        requests.push_back(request);
        if (silent) return false;
        answer = answerRequest(chain_, request, nowMs);
        return true;
    }
    bool silent = false;
    // The daemon's clock, moved by hand: it is passed with every request, so rotor time passes
    // only when a test changes it.
    std::int64_t nowMs = 0;
    std::vector<std::string> requests;

private:
    // Held by reference, so the chain's owner must outlive the transport; the test declares its
    // Station first.
    DriverChain& chain_;
};

// Members are built in the order written, so rotor and radio exist before station receives them
// and are destroyed after it.
struct Station {
    SimulatedRotor rotor{1000, 1000};
    testing::RecordingRadio radio;
    DriverStation station{{HandlerKind::RotorOrbit, HandlerKind::Flip}, rotor, RotorLimits{}, &radio, RadioPlan{}, {}};
};

TEST(DriverWire, CallerSeesTheChainThroughTheMessages)
{
    Station s;
    LoopbackTransport transport(s.station.chain());
    WireDrivers drivers(transport);
    ChainWalk walk = walkRotorChain(drivers, 0x63);
    EXPECT_EQ(walk.rotorHandlers, 1);
    EXPECT_TRUE(walk.flipFound);
    platform::FarAddress top = drivers.vectorAddress(0x63);
    // Flip is listed last and sits on top of the chain, so one step down from the top reaches the
    // combined rotor and orbit handler.
    EXPECT_EQ(handlerSignature(drivers, 0x63, previousHandler(drivers, 0x63, top)), "RotorDRV+OrbitDR");

    orbit::KepSet set;
    set.name = "oscar-10";
    set.catalogNumber = "14129";
    set.epoch = 26100.25;
    set.meanMotion = 2.05;
    set.eccentricity = 0.6;
    EXPECT_EQ(drivers.call(0x63, platform::driverCall(0xFB), makeOrbitElementBlock("oscar-10", set)).ax & kNoElementSet,
              0);
    platform::DriverRegisters named = drivers.call(0x63, platform::driverCall(0xF9));
    // The name is read back from the address in DI and DX. c_str() ends the string at the first
    // NUL, so whatever follows the name in the 20 bytes does not count.
    EXPECT_EQ(std::string(drivers.readMemory(0x63, platform::farAddress(named.di, named.dx), 20).c_str()), "oscar-10");

    platform::DriverRegisters target = platform::driverCall(0x04);
    target.dx = 271;
    target.cx = 33;
    drivers.call(0x63, platform::driverCall(0x09, 1));
    drivers.call(0x63, target);
    // The target was set at 0 ms; by 5000 ms the simulated rotor has arrived, so the position in
    // BX and AX equals the target in DX and CX, 271 and 33.
    transport.nowMs = 5000;
    platform::DriverRegisters at = drivers.call(0x63, platform::driverCall(0x03));
    EXPECT_EQ(at.bx, 271);
    EXPECT_EQ(at.ax, 33);
    EXPECT_EQ(at.dx, 271);
    EXPECT_EQ(at.cx, 33);

    transport.silent = true;  // a daemon that does not answer: nothing resident, registers unchanged
    EXPECT_EQ(drivers.vectorAddress(0x63), 0u);
    EXPECT_EQ(drivers.readMemory(0x63, top, 16), "");
    // driverCall puts the function number in the high byte of AX, so 0x7E gives 0x7E00, and a
    // failed exchange hands that back.
    EXPECT_EQ(drivers.call(0x63, platform::driverCall(0x7E)).ax, 0x7E00);
}

TEST(DriverWire, MalformedRequestsGetAnErrorAnswer)
{
    Station s;
    // The cases sit just past a limit where there is one: 10000 does not fit 16 bits, ABC is half
    // a byte too long, and 250 digits make 125 bytes. The explicit length 13 keeps the NUL in the
    // string, which a plain literal would lose.
    for (const std::string& request : std::vector<std::string>{"",
                                                               " ",
                                                               "HELLO",
                                                               "VECTOR 1",
                                                               "READ",
                                                               "READ 11000000",
                                                               "READ zz 16",
                                                               "READ 11000000 129",
                                                               "READ 11000000 -1",
                                                               "READ 110000000 4",
                                                               "CALL",
                                                               "CALL 0000 0000 0000",
                                                               "CALL 10000 0 0 0",
                                                               "CALL 0 0 0 0 ABC",
                                                               "CALL 0 0 0 0 GG",
                                                               "CALL 0 0 0 0 00 00",
                                                               "call 0 0 0 0",
                                                               std::string("CALL 0 0 0 0\0", 13),
                                                               std::string("VECTOR\x80"),
                                                               "CALL 0 0 0 0 " + std::string(250, 'A'),
                                                               std::string(600, 'X')}) {
        EXPECT_EQ(answerRequest(s.station.chain(), request, 0).substr(0, 4), "ERR ") << request;
    }
    // A trailing newline is accepted. The address is the one the READ cases use, so "READ 11000000
    // 129" fails for its count alone.
    EXPECT_EQ(answerRequest(s.station.chain(), "VECTOR\n", 0), "OK 11000000");
    // 248 digits are 124 bytes, one byte fewer than the refused case above.
    EXPECT_EQ(answerRequest(s.station.chain(), "CALL 0 0 0 0 " + std::string(248, 'A'), 0).substr(0, 3), "OK ");
}

TEST(DriverWire, AnswersThatAreNotTheirsAreRefused)
{
    platform::FarAddress address = 0;
    std::string bytes;
    platform::DriverRegisters out;
    EXPECT_FALSE(parseVectorAnswer("ERR busy", address));
    EXPECT_FALSE(parseVectorAnswer("OK", address));
    EXPECT_FALSE(parseReadAnswer("OK 0", bytes));
    // 258 digits are 129 bytes, the same count a READ request is refused for.
    EXPECT_FALSE(parseReadAnswer("OK " + std::string(258, '0'), bytes));
    EXPECT_FALSE(parseCallAnswer("OK 0000 0000 0000 0000", out));
    // A bare OK is a valid read of zero bytes, though the vector parser refuses it for lack of an
    // address.
    EXPECT_TRUE(parseReadAnswer("OK", bytes));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace quorvel::tracking
