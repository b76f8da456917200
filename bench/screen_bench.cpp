// The cell buffer's drawing and the key decoder's throughput.
#include <benchmark/benchmark.h>

#include <string>

#include "textmode/key_decoder.h"
#include "textmode/screen.h"

namespace {

using quorvel::platform::KeyDecoder;
using quorvel::platform::Screen;

// One full status line written into a framed window, as the clock line is every second.
void screenWriteLine(benchmark::State& state)
{
    Screen screen;
    screen.setWindow(2, 2, 79, 24);
    const std::string line = "Next: UO-22     AOS 18:04:12  El 43  Az 127  in 00:12:45              \r\n";
    for (auto _ : state) {
        screen.write(line);
        benchmark::DoNotOptimize(screen.image());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(screenWriteLine);

// Scrolling the whole screen a line at a time.
void screenScroll(benchmark::State& state)
{
    Screen screen;
    screen.gotoXY(1, 25);
    for (auto _ : state) screen.write("\n");
}
BENCHMARK(screenScroll);

void decodeKeySequences(benchmark::State& state)
{
    KeyDecoder decoder;
    const std::string bytes = "\x1b[5;5~\x1bOPab\x1b[A\r\x1b[24~";
    std::int64_t now = 0;
    for (auto _ : state) {
        decoder.feed(bytes, ++now);
        while (decoder.keyReady()) benchmark::DoNotOptimize(decoder.takeKey());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(decodeKeySequences);

}  // namespace
