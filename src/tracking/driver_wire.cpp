/*
 * Carries driver calls between processes as lines of text, with both ends of the exchange here. On
 * the daemon's side answerRequest checks a line, splits it into words and runs it on the chain. On
 * the caller's side WireDrivers builds a request, sends it through the transport and parses the
 * answer. Both ends share the number and hex helpers, so a change to these alters requests and
 * answers alike. Bad input becomes an ERR line at the daemon and a fallback value with answered_
 * false at the caller.
 */
#include "tracking/driver_wire.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace quorvel::tracking {

namespace {

// The words are views into the text, which must outlive them. Stopping at 8 is enough, since the
// longest valid message has 6 words and a longer one still fails its count check.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty() && result.size() < 8) {
        std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        std::size_t end = text.find(' ');
        result.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return result;
}

// The whole text must be digits: from_chars stops at the G of "12G4", so the end check refuses it.
// The value may already have been overwritten when false is returned.
template <typename Number>
bool parseNumber(std::string_view text, Number& value, int base, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHexBytes(std::string_view text, std::string& bytes, std::size_t maxBytes)
{
    // Each byte takes two digits, so an odd length is malformed. The size is checked before
    // anything is stored.
    if (text.size() % 2 != 0 || text.size() / 2 > maxBytes) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t byte = 0;
        if (!parseNumber(text.substr(i, 2), byte, 16, 2)) return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

std::string hexBytes(std::string_view bytes)
{
    std::string text;
    char pair[3];
    for (char c : bytes) {
        // Going through uint8_t prevents sign extension, which would print a char of E9h as
        // FFFFFFE9 where char is signed.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        text += pair;
    }
    return text;
}

std::string hex16(std::uint16_t value)
{
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

std::string hex32(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

bool parseRegisters(const std::vector<std::string_view>& w, std::size_t first, std::size_t count, std::uint16_t* out)
{
    // Guards the indexing below; extra words are left for the caller to judge.
    if (w.size() < first + count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!parseNumber(w[first + i], out[i], 16, 4)) return false;
    return true;
}

std::string answerCall(DriverChain& chain, const std::vector<std::string_view>& w, std::int64_t nowMs)
{
    std::uint16_t r[4];
    std::string block;
    // Five words are a call without a block, six a call with one. parseRegisters refuses fewer
    // than five.
    if (w.size() > 6 || !parseRegisters(w, 1, 4, r)) return "ERR bad registers";
    if (w.size() == 6 && !parseHexBytes(w[5], block, platform::kMaxDriverBlock)) return "ERR bad block";
    platform::DriverRegisters in;
    in.ax = r[0];
    in.bx = r[1];
    in.cx = r[2];
    in.dx = r[3];
    // A view of the local string, valid only during the call. Without a block word it is empty.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    platform::DriverRegisters out = chain.call(in, bytes, nowMs);
    return "OK " + hex16(out.ax) + " " + hex16(out.bx) + " " + hex16(out.cx) + " " + hex16(out.dx) + " " +
           hex16(out.di);
}

}  // namespace

std::string answerRequest(DriverChain& chain, std::string_view request, std::int64_t nowMs)
{
    if (request.size() > platform::kMaxWireMessage) return "ERR request too long";
    if (!request.empty() && request.back() == '\n') request.remove_suffix(1);
    // Only printable ASCII passes, so a tab, a NUL or a second newline is refused before the words
    // are split.
    for (char c : request)
        if (c < ' ' || c > '~') return "ERR not a request";
    std::vector<std::string_view> w = words(request);
    if (w.empty()) return "ERR empty request";
    if (w[0] == "VECTOR" && w.size() == 1) return "OK " + hex32(chain.vectorAddress());
    if (w[0] == "READ" && w.size() == 3) {
        std::uint32_t address = 0;
        std::size_t length = 0;
        // Three digits allow up to 999, so the limit needs its own test. Too long a read is
        // refused here, whereas DriverChain::readMemory would shorten it.
        if (!parseNumber(w[1], address, 16, 8) || !parseNumber(w[2], length, 10, 3) ||
            length > platform::kMaxMemoryRead)
            return "ERR bad read";
        return "OK " + hexBytes(chain.readMemory(address, length));
    }
    if (w[0] == "CALL") return answerCall(chain, w, nowMs);
    return "ERR unknown request";
}

std::string vectorRequest() { return "VECTOR"; }

std::string readRequest(platform::FarAddress address, std::size_t length)
{
    // Clamped so that the daemon does not refuse the request; a caller asking for more gets a
    // shorter answer.
    return "READ " + hex32(address) + " " + std::to_string(std::min(length, platform::kMaxMemoryRead));
}

std::string callRequest(const platform::DriverRegisters& in, std::span<const std::uint8_t> block)
{
    std::string text = "CALL " + hex16(in.ax) + " " + hex16(in.bx) + " " + hex16(in.cx) + " " + hex16(in.dx);
    if (!block.empty()) {
        // Bytes beyond the limit are dropped without notice, since the daemon would answer a
        // longer block with an error.
        block = block.first(std::min(block.size(), platform::kMaxDriverBlock));
        text += " " + hexBytes(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
    }
    return text;
}

bool parseVectorAnswer(std::string_view answer, platform::FarAddress& address)
{
    std::vector<std::string_view> w = words(answer);
    return w.size() == 2 && w[0] == "OK" && parseNumber(w[1], address, 16, 8);
}

bool parseReadAnswer(std::string_view answer, std::string& bytes)
{
    std::vector<std::string_view> w = words(answer);
    // A read of zero bytes is answered "OK " with nothing after it, which splits into one word and
    // is a valid empty result.
    if (w.size() == 1 && w[0] == "OK") {
        bytes.clear();
        return true;
    }
    return w.size() == 2 && w[0] == "OK" && parseHexBytes(w[1], bytes, platform::kMaxMemoryRead);
}

bool parseCallAnswer(std::string_view answer, platform::DriverRegisters& out)
{
    std::vector<std::string_view> w = words(answer);
    std::uint16_t r[5];
    // The registers go through a local array, so out keeps its old values unless all five parse.
    if (w.size() != 6 || w[0] != "OK" || !parseRegisters(w, 1, 5, r)) return false;
    out.ax = r[0];
    out.bx = r[1];
    out.cx = r[2];
    out.dx = r[3];
    out.di = r[4];
    return true;
}

platform::FarAddress WireDrivers::vectorAddress(int vector)
{
    std::string answer;
    platform::FarAddress address = 0;
    // A malformed answer counts as no answer. Zero is returned for both an empty vector and a
    // failed exchange, and answered_ tells them apart.
    answered_ = transport_.exchange(vector, vectorRequest(), answer) && parseVectorAnswer(answer, address);
    if (answered_) return address;
    answered_ = transport_.nothingThere();  // no daemon: an empty vector, truly
    return 0;
}

std::string WireDrivers::readMemory(int vector, platform::FarAddress address, std::size_t length)
{
    std::string answer, bytes;
    answered_ = transport_.exchange(vector, readRequest(address, length), answer) && parseReadAnswer(answer, bytes);
    return answered_ ? bytes : std::string();
}

platform::DriverRegisters WireDrivers::interrupt(int vector, const platform::DriverRegisters& in,
                                                 std::span<const std::uint8_t> block)
{
    std::string answer;
    platform::DriverRegisters out;
    answered_ = transport_.exchange(vector, callRequest(in, block), answer) && parseCallAnswer(answer, out);
    // A call no handler owns also brings the four sent registers back unchanged, so only answered_
    // distinguishes it from a failed exchange.
    return answered_ ? out : in;
}

}  // namespace quorvel::tracking
