// qvkeps: fetches, checks and installs the station's element file; see
// keps_tool.h.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/unseen_host.h"
#include "qvkeps/keps_tool.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    if (auto answered = platform::answerAboutRequest(argc, argv, keps::kKepsAbout)) return *answered;
    platform::UnseenHost unseen;
    return keps::runKeps(std::vector<std::string>(argv + 1, argv + argc), unseen.host, stdout, stderr);
}
