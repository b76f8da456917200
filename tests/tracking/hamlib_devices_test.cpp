// The Hamlib rotor and radio over a scripted link: the callers' side never
// touches the link; the device's side sends the latest wish, reads back the
// position, backs off from a link that fails, and logs one line for each
// change of the link's state, "up" and "back" only after a real answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "tracking/hamlib_devices.h"

namespace quorvel::tracking {
namespace {

// rotctld and rigctld as the device's side meets them: answering, refusing
// connections, taking a connection and never answering, or flooding it
// with lines that answer nothing.
class ScriptedLink : public platform::LineLink {
public:
    enum class Peer { Answers, Refuses, Silent, Floods };

    bool connected() const override { return connected_; }
    bool open() override
    {
        ++opens;
        return connected_ = peer != Peer::Refuses;
    }
    void close() override { connected_ = false; }
    bool ask(const std::string& line, int, std::vector<std::string>& answer) override
    {
        sent.push_back(line);
        answer.clear();
        if (!connected_ || peer == Peer::Silent || peer == Peer::Refuses) {
            connected_ = false;  // the real link closes itself after a time-out
            return false;
        }
        if (peer == Peer::Floods)
            answer = {"garbage garbage"};
        else if (line == "p")
            answer = {std::to_string(azimuth), std::to_string(elevation)};
        else
            answer = {"RPRT 0"};
        return true;
    }
    std::string name() const override { return "127.0.0.1:4533"; }

    Peer peer = Peer::Answers;
    double azimuth = 0, elevation = 0;
    std::vector<std::string> sent;
    int opens = 0;

private:
    bool connected_ = false;
};

struct Log {
    DriverLog sink()
    {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    int count(const std::string& text) const
    {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    std::vector<std::string> lines;
};

TEST(RotctldRotor, CallersSideLeavesWishesAndNeverTouchesTheLink)
{
    ScriptedLink link;
    link.peer = ScriptedLink::Peer::Silent;
    RotctldRotor rotor(link, {});
    int woken = 0;
    rotor.onWish([&] { ++woken; });
    rotor.drive(120, 45, 0);
    rotor.drive(120, 45, 10);  // the same wish again wakes nothing
    rotor.drive(130, 40, 20);
    rotor.stop(30);
    RotorReading reading = rotor.reading();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.opens, 0);
    EXPECT_EQ(woken, 3);
    EXPECT_FALSE(reading.linkUp);  // not up before a real answer
}

TEST(RotctldRotor, SendsTheLatestWishAndReadsThePosition)
{
    ScriptedLink link;
    Log log;
    RotctldRotor rotor(link, log.sink());
    rotor.drive(120, 45, 0);
    EXPECT_EQ(rotor.work(0), kRotorPollMs);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"P 120.0 45.0", "p"}));
    EXPECT_TRUE(rotor.reading().linkUp);
    EXPECT_TRUE(rotor.reading().azimuthMotion.moving);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rotctld link up (127.0.0.1:4533)"}));

    link.azimuth = 119.5;
    link.elevation = 45;
    rotor.work(100);  // within the poll interval, no new wish: nothing sent
    EXPECT_EQ(link.sent.size(), 2u);
    rotor.work(250);
    EXPECT_EQ(link.sent.back(), "p");
    EXPECT_FALSE(rotor.reading().azimuthMotion.moving);  // within a degree counts as there
    EXPECT_DOUBLE_EQ(rotor.reading().azimuth, 119.5);

    rotor.stop(300);
    rotor.work(300);
    EXPECT_EQ(link.sent[3], "S");
}

// A peer that takes the connection and never answers, then one that floods
// it: each is tried again after 1, 2, 4, 8 and then every 10 seconds, and
// logged once, never "up" or "back"; the wishes left meanwhile keep only
// the latest, sent once a real answer comes.
TEST(RotctldRotor, PeersThatNeverAnswerAreLoggedOnceAndTriedWithBackOff)
{
    for (auto peer : {ScriptedLink::Peer::Silent, ScriptedLink::Peer::Floods}) {
        ScriptedLink link;
        link.peer = peer;
        Log log;
        RotctldRotor rotor(link, log.sink());
        std::vector<std::int64_t> tries;
        std::int64_t now = 0;
        for (int round = 0; round < 7; ++round) {
            rotor.drive(10.0 * round, 5, now);
            int opens = link.opens;
            std::int64_t at = now;
            now += rotor.work(now);
            if (link.opens != opens) tries.push_back(at);
        }
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.count("rotctld not answering"), 1);
        EXPECT_EQ(log.count("link up") + log.count("link back") + log.count("link lost"), 0);
        EXPECT_FALSE(rotor.reading().linkUp);
        std::vector<std::int64_t> gaps;
        for (std::size_t i = 1; i < tries.size(); ++i) gaps.push_back(tries[i] - tries[i - 1]);
        EXPECT_EQ(gaps, (std::vector<std::int64_t>{1000, 2000, 4000, 8000, 10000, 10000}));

        link.peer = ScriptedLink::Peer::Answers;
        link.sent.clear();
        rotor.work(now);
        EXPECT_EQ(link.sent, (std::vector<std::string>{"P 60.0 5.0", "p"}));
        EXPECT_EQ(log.lines.back(), "rotctld link up (127.0.0.1:4533)");
        EXPECT_TRUE(rotor.reading().linkUp);
    }
}

TEST(RotctldRotor, ALinkLostAndBackIsOneLineEachAndTheTargetGoesOutAgain)
{
    ScriptedLink link;
    Log log;
    RotctldRotor rotor(link, log.sink());
    rotor.drive(120, 45, 0);
    rotor.work(0);
    link.peer = ScriptedLink::Peer::Refuses;  // rotctld goes away
    rotor.drive(200, 10, 400);
    std::int64_t now = 400;
    for (int round = 0; round < 4; ++round) now += rotor.work(now);
    EXPECT_FALSE(rotor.reading().linkUp);
    EXPECT_EQ(log.count("rotctld link lost"), 1);

    link.peer = ScriptedLink::Peer::Answers;  // and comes back
    link.sent.clear();
    rotor.work(now);
    EXPECT_EQ(link.sent.front(), "P 200.0 10.0");
    EXPECT_EQ(log.count("rotctld link back"), 1);
    EXPECT_EQ(log.lines.size(), 3u);  // up, lost, back
    EXPECT_TRUE(rotor.reading().linkUp);
}

TEST(RigctldRadio, SetsDownlinkAndSplitUplinkAndKeepsTheLatestWishWhileAway)
{
    ScriptedLink link;
    Log log;
    RigctldRadio radio(link, log.sink());
    EXPECT_EQ(radio.work(0), kIdleRoundMs);  // nothing asked: the link is left alone
    EXPECT_EQ(link.opens, 0);
    radio.tune(145800123, 435099877);
    radio.work(0);
    radio.tune(145800100, 435099900);
    radio.work(10);
    radio.work(20);  // nothing new
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"F 145800123", "S 1 VFOB", "I 435099877", "F 145800100", "I 435099900"}));

    link.peer = ScriptedLink::Peer::Silent;
    radio.tune(145800000, 0);
    std::int64_t now = 100;
    now += radio.work(now);
    radio.tune(145799000, 435100000);  // while away: only the latest goes out
    now += radio.work(now);
    link.peer = ScriptedLink::Peer::Answers;
    link.sent.clear();
    radio.work(now);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F 145799000", "S 1 VFOB", "I 435100000"}));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"rigctld link up (127.0.0.1:4533)",
                                        "rigctld link lost: no answer in time, trying again (127.0.0.1:4533)",
                                        "rigctld link back (127.0.0.1:4533)"}));
}

}  // namespace
}  // namespace quorvel::tracking
