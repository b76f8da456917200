// qvpredict: satellite states and passes from an element file, run in a
// station folder (it reads quorvel.cfg there when present).
#include <cstdio>
#include <string>
#include <vector>

#include "orbit/predict_tool.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return quorvel::orbit::runPredict(args, stdout, stderr);
}
