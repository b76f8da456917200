// The DOS wildcard matcher on its worst case: many stars against a long name
// that almost matches, as kepFileName, del, copy, ren and if exist meet it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/files.h"

namespace {

// "*a*a...*ab" with the given number of stars: every star could take any
// share of the name, and the final "b" never matches.
std::string starPattern(int stars)
{
    std::string pattern;
    for (int i = 0; i < stars; ++i) pattern += "*a";
    return pattern + "b";
}

void wildcardManyStars(benchmark::State& state)
{
    const std::string pattern = starPattern(static_cast<int>(state.range(0)));
    const std::string name(60, 'a');
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::platform::wildcardMatch(pattern, name));
}
BENCHMARK(wildcardManyStars)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMicrosecond);

// The everyday case: the element file pattern against a typical name.
void wildcardElementFile(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::platform::wildcardMatch("orbs???n.ele", "ORBS121N.ELE"));
}
BENCHMARK(wildcardElementFile);

}  // namespace
