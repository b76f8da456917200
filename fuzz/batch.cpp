// A batch file run by the command interpreter, locked into a jail (see
// enterJail): whatever it names, it can only touch its scratch folder and
// can start no program. Echoed text and prompts go to /dev/null; pause and
// the delete question read end of input. A pause at the end of input ends
// the batch as Ctrl-C does, by raising SIGINT: the target ignores it (and
// scripts/fuzz runs it with -handle_int=0) so that it is not read as the
// fuzzer being interrupted.
//
// DOS batch files may loop for ever (goto back to a label) or call
// themselves twice per level down to the nesting limit; both are faithful
// behaviour, not faults, so inputs that could do either are passed over:
// a goto after any colon, or more than one call or nested interpreter. A
// batch file named without CALL replaces the running one, so one that names
// itself (by its name or %0), or any batch file it could make or reach by
// wildcard (COPY, REN, FOR), restarts for ever as on DOS: passed over too.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "dos/command_interpreter.h"
#include "support/fuzz_support.h"
#include "text/case_blind.h"

using namespace quorvel;

namespace {

std::size_t occurrences(const std::string& text, std::string_view word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

bool runsBounded(std::string_view input)
{
    std::string text = quorvel::text::lowerCase(input);
    std::size_t lastGoto = text.rfind("goto");
    if (lastGoto != std::string::npos && text.find(':') < lastGoto) return false;
    for (std::string_view chain : {"qzx", "%0", "bat", "copy", "ren", "for"})
        if (text.find(chain) != std::string::npos) return false;
    return occurrences(text, "call") + occurrences(text, "command") <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::FILE* sink = std::fopen("/dev/null", "w");
    static std::FILE* noInput = std::fopen("/dev/null", "r");
    static const auto ignoredInterrupt = std::signal(SIGINT, SIG_IGN);
    (void)ignoredInterrupt;
    fuzzing::enterJail();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!runsBounded(input)) return -1;  // kept out of the corpus
    fuzzing::ScratchVisit visit(true);
    fuzzing::writeScratchFile("qzx.bat", input);
    platform::CommandInterpreter interpreter(sink, noInput);
    interpreter.run("qzx.bat one two");
    return 0;
}
