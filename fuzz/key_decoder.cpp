// The key decoder: terminal bytes in chunks, with pauses between them. The
// decoder must give only key codes the keyboard has (an ordinary key 1 to
// 127, an extended one 128 plus a scan code), never wait longer than the
// Esc timeout, have nothing pending once that time has passed, and decode
// a chunk fed at once exactly as its bytes fed one by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "textmode/key_decoder.h"

using namespace quorvel;
using platform::KeyDecoder;

namespace {

constexpr int kLastKey = 128 + 255;

void drain(KeyDecoder& decoder, std::vector<int>& keys)
{
    while (decoder.keyReady()) {
        int key = decoder.takeKey();
        if (key < 1 || key > kLastKey) std::abort();  // a code no key has
        keys.push_back(key);
    }
    if (decoder.takeKey() != 0) std::abort();  // no key ready gives 0
}

void checkWait(const KeyDecoder& decoder, std::int64_t now)
{
    int wait = decoder.msUntilSettled(now);
    if (wait < -1 || wait > KeyDecoder::kEscapeTimeoutMs) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    KeyDecoder whole, bytewise;
    std::vector<int> wholeKeys, bytewiseKeys;
    std::int64_t now = 0;
    while (in.remaining_bytes() > 0) {
        std::string chunk = in.ConsumeRandomLengthString(32);
        whole.feed(chunk, now);
        for (char c : chunk) bytewise.feed(static_cast<std::uint8_t>(c), now);
        checkWait(whole, now);
        now += in.ConsumeIntegralInRange<int>(0, 2 * KeyDecoder::kEscapeTimeoutMs);
        whole.advanceTime(now);
        bytewise.advanceTime(now);
        checkWait(whole, now);
        drain(whole, wholeKeys);
        drain(bytewise, bytewiseKeys);
    }
    now += KeyDecoder::kEscapeTimeoutMs;
    whole.advanceTime(now);
    bytewise.advanceTime(now);
    if (whole.msUntilSettled(now) != -1 || bytewise.msUntilSettled(now) != -1) std::abort();
    drain(whole, wholeKeys);
    drain(bytewise, bytewiseKeys);
    if (wholeKeys != bytewiseKeys) std::abort();
    return 0;
}
