// A fake Host whose serial kit is the real termios port on a simulated
// device (SerialPeer, at line speed unless told) reached as COM2, in a
// scratch station folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "console/toolkit.h"
#include "platform/posix_serial_port.h"
#include "station/config.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"
#include "support/serial_peer.h"

namespace quorvel::testing {

inline const std::string kTopMenu{"q\r\0", 3};

// The scripted keyboard that also keeps the screen as each wait saw it, as a
// terminal shows it while the program waits for a key.
class WatchingKeyboard : public platform::Keyboard {
public:
    WatchingKeyboard(ScriptedKeyboard& keys, HeadlessScreen& screen) : keys_(keys), screen_(screen) {}
    bool keyAvailable() override { return keys_.keyAvailable(); }
    int readKey() override
    {
        seen();
        return keys_.readKey();
    }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        seen();
        if (onWait) onWait();
        return keys_.waitForKeyOrTimeout(timeoutMs);
    }

    std::function<void()> onWait;  // the far end's turn while the program waits for a key

private:
    void seen() { screen_.presented.push_back(screenText(screen_)); }
    ScriptedKeyboard& keys_;
    HeadlessScreen& screen_;
};

class SerialFixture : public ::testing::Test {
protected:
    explicit SerialFixture(SerialPeer::Pace pace = SerialPeer::Pace::LineSpeed) : peer(pace)
    {
        portSeen = &port;
        ::setenv("QUORVEL_COM2", peer.path().c_str(), 1);
        config.tbcommPort = 2;
        config.tbbaudRate = 9600;
        config.commPort = 2;
        keyboard.onWait = [this] { peer.settle(port); };
        fake.clock.onAdvance = [this] { peer.settle(port); };  // the line works while the program sleeps
    }
    ~SerialFixture() override { ::unsetenv("QUORVEL_COM2"); }

    // Every byte the peer received, after it has read what is on its way.
    const std::string& received()
    {
        peer.serve(port.bytesSent(), 2000);
        return peer.received;
    }

    // Every text the screen showed at a present(), one after the other.
    std::string shown() const
    {
        std::string all;
        for (const std::string& frame : fake.screen.presented) all += frame;
        return all + screenText(fake.screen);
    }

    ScratchDir scratch;
    FakeHost fake;
    SerialPeer peer;
    const platform::PosixSerialPort* portSeen = nullptr;
    platform::PosixSerialPort port{fake.clock, peer.waitHook(fake.clock, portSeen)};
    WatchingKeyboard keyboard{fake.keyboard, fake.screen};
    platform::Host host{fake.screen, keyboard, fake.clock, fake.speaker, fake.commands, platform::noDrivers(), &port};
    console::ConsoleStyle style;
    scheduler::Config config;
};

}  // namespace quorvel::testing
