// Two-line element text for tests: lines completed with their checksum digit.
#pragma once

#include <cstdio>
#include <string>

namespace quorvel::testing {

// Pads or cuts a data line to 68 columns and appends the right checksum digit.
inline std::string withChecksum(std::string line)
{
    line.resize(68, ' ');
    int sum = 0;
    for (char c : line) sum += (c >= '1' && c <= '9') ? c - '0' : (c == '-' ? 1 : 0);
    return line + static_cast<char>('0' + sum % 10);
}

// A valid set for a name; catalogue number and eccentricity digits vary by set.
inline std::string twoLineSet(const std::string& nameLine, int catalog = 7530, const char* eccentricity = "0012355")
{
    char l1[80], l2[80];
    std::snprintf(l1, sizeof l1, "1 %05dU 74089B   24337.46733355 -.00000032  00000+0  92103-4 0  999", catalog);
    std::snprintf(l2, sizeof l2, "2 %05d 101.9895 333.7593 %.7s 122.5279  45.7987 12.53683294290124", catalog,
                  eccentricity);
    return nameLine + "\n" + withChecksum(l1) + "\n" + withChecksum(l2) + "\n";
}

// The same set with another epoch, written YYDDD.DDDDDDDD (14 characters).
inline std::string twoLineSetAt(const std::string& nameLine, int catalog, const char* epoch)
{
    std::string set = twoLineSet(nameLine, catalog);
    std::size_t line1 = set.find('\n') + 1;
    std::size_t line2 = set.find('\n', line1) + 1;
    std::string l1 = set.substr(line1, line2 - line1 - 1);
    l1.replace(18, 14, std::string(epoch).substr(0, 14));
    return set.substr(0, line1) + withChecksum(l1.substr(0, 68)) + "\n" + set.substr(line2);
}

}  // namespace quorvel::testing
