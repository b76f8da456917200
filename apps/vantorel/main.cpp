// Vantorel, the flip utility: switches FlipDRV's antenna flip mode on or
// off, or reports it. Exit code 1 on a usage error or without RotorDRV.
#include <cstdio>
#include <iostream>
#include <string>

#include "flip/vantorel.h"
#include "platform/child_process.h"
#include "platform/driver_socket.h"
#include "tracking/driver_wire.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    platform::SocketTransport transport(platform::driverFolder(), 1000);  // the operator waits anyway
    tracking::WireDrivers drivers(transport);
    flip::VantorelIo io;
    io.write = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    io.readLine = [](std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); };
    io.instantTrack = platform::environmentValue("INSTANTTRACK");
    return flip::runVantorel(std::vector<std::string>(argv + 1, argv + argc), drivers, io);
}
