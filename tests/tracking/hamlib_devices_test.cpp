// The Hamlib rotor and radio over a scripted link: what they send, what they
// read back, and a link that goes away and comes back.
#include <gtest/gtest.h>

#include <deque>

#include "tracking/hamlib_devices.h"

namespace quorvel::tracking {
namespace {

class ScriptedLink : public platform::LineLink {
public:
    bool connected() const override { return connected_; }
    bool open() override { return connected_ = reachable; }
    void close() override { connected_ = false; }
    bool ask(const std::string& line, int, std::vector<std::string>& answer) override
    {
        sent.push_back(line);
        if (!connected_ || !reachable) {
            connected_ = false;
            return false;
        }
        if (line == "p")
            answer = {std::to_string(azimuth), std::to_string(elevation)};
        else
            answer = {"RPRT 0"};
        return true;
    }
    std::string name() const override { return "127.0.0.1:4533"; }

    bool reachable = true;
    double azimuth = 0, elevation = 0;
    std::vector<std::string> sent;

private:
    bool connected_ = false;
};

TEST(RotctldRotor, SendsTargetsReadsPositionsAndSurvivesALostLink)
{
    ScriptedLink link;
    std::vector<std::string> log;
    RotctldRotor rotor(link, [&](const std::string& line) { log.push_back(line); });
    rotor.drive(120, 45, 0);
    rotor.service(0);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"P 120.0 45.0", "p"}));
    EXPECT_TRUE(rotor.reading().linkUp);
    EXPECT_TRUE(rotor.reading().azimuthMotion.moving);

    link.azimuth = 119.5;
    link.elevation = 45;
    rotor.service(100);  // within the poll interval: nothing sent
    EXPECT_EQ(link.sent.size(), 2u);
    rotor.service(250);
    EXPECT_EQ(link.sent.back(), "p");
    EXPECT_FALSE(rotor.reading().azimuthMotion.moving);  // within a degree counts as there
    EXPECT_DOUBLE_EQ(rotor.reading().azimuth, 119.5);

    link.reachable = false;  // rotctld goes away
    rotor.drive(200, 10, 400);
    rotor.service(500);
    EXPECT_FALSE(rotor.reading().linkUp);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("link lost"), std::string::npos);
    std::size_t sent = link.sent.size();
    rotor.service(1000);  // not yet time to try again
    EXPECT_EQ(link.sent.size(), sent);

    link.reachable = true;  // and comes back: the target asked meanwhile goes out
    rotor.service(500 + kRetryMs);
    EXPECT_TRUE(rotor.reading().linkUp);
    EXPECT_NE(log.back().find("link back"), std::string::npos);
    EXPECT_EQ(link.sent[sent], "P 200.0 10.0");

    rotor.stop(3000);
    rotor.service(3000);
    EXPECT_EQ(link.sent[link.sent.size() - 2], "S");
}

TEST(RigctldRadio, SetsDownlinkAndSplitUplink)
{
    ScriptedLink link;
    std::int64_t now = 0;
    RigctldRadio radio(link, {}, [&] { return now; });
    radio.tune(145800123, 435099877);
    radio.tune(145800100, 435099900);
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"F 145800123", "S 1 VFOB", "I 435099877", "F 145800100", "I 435099900"}));
    link.sent.clear();
    radio.tune(145800000, 0);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"F 145800000"}));
}

}  // namespace
}  // namespace quorvel::tracking
