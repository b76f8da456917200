// Nebult, the message monitor: lists the messages for a callsign from PB's
// directory files. Exit code 1 without a callsign, else 0.
#include "newmail/message_monitor.h"
#include "platform/companion_runner.h"

int main(int argc, char** argv)
{
    return quorvel::platform::runCompanion(argc, argv, quorvel::newmail::runMessageMonitor);
}
