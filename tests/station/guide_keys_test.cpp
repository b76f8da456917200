// The operator's guide lists every configuration key with its default; these
// tests hold that table to the reader's own key table so the two cannot drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "station/config.h"
#include "support/fakes.h"

namespace quorvel::scheduler {
namespace {

using testing::FakeHost;

constexpr std::string_view kKeyTableHeading = "## 10. Every configuration key";

struct GuideRow {
    std::string key;           // the first column, without its backticks
    std::string defaultValue;  // the second column, "none" for an empty text
};

std::string trimmed(std::string_view text)
{
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(begin, end - begin + 1));
}

// The cells of a table line "| a | b | c |".
std::vector<std::string> cells(std::string_view line)
{
    std::vector<std::string> result;
    line.remove_prefix(1);
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|')) {
        result.push_back(trimmed(line.substr(0, bar)));
        line.remove_prefix(bar + 1);
    }
    return result;
}

// The rows of the key table: the lines under its heading whose first cell is
// a name in backticks, up to the next heading.
std::vector<GuideRow> guideKeyRows()
{
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/docs/guide.md");
    std::vector<GuideRow> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) inTable = line == kKeyTableHeading;
        if (!inTable || !line.starts_with("| `")) continue;
        std::vector<std::string> row = cells(line);
        if (row.size() < 3 || row[0].size() < 3 || !row[0].ends_with('`')) {
            ADD_FAILURE() << "malformed key row: " << line;
            continue;
        }
        rows.push_back({row[0].substr(1, row[0].size() - 2), row[1]});
    }
    return rows;
}

std::vector<std::string> readerKeys()
{
    std::vector<std::string> keys;
    Config config;
    forEachKey(config, [&](std::string_view name, auto&&) {
        keys.emplace_back(name);
        return false;
    });
    return keys;
}

// The names of a that b lacks, each as often as a holds it more often than b.
std::vector<std::string> lacking(std::vector<std::string> a, std::vector<std::string> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

TEST(GuideKeyTable, NamesEveryKeyTheReaderKnowsAndNoOther)
{
    std::vector<std::string> guideKeys;
    for (const GuideRow& row : guideKeyRows()) guideKeys.push_back(row.key);
    ASSERT_FALSE(guideKeys.empty()) << "no key table under \"" << kKeyTableHeading << "\" in docs/guide.md";
    EXPECT_EQ(lacking(readerKeys(), guideKeys), std::vector<std::string>{}) << "keys missing from the guide";
    // A key listed twice shows here too.
    EXPECT_EQ(lacking(guideKeys, readerKeys()), std::vector<std::string>{}) << "rows that name no key";
}

// Each row's default, written into a configuration line and read, leaves the
// built-in settings as they are: a wrong number, text or mask changes them.
TEST(GuideKeyTable, EveryDefaultIsTheBuiltInOne)
{
    FakeHost fake;
    auto host = fake.host();
    for (const GuideRow& row : guideKeyRows()) {
        Config config;
        std::string value = row.defaultValue == "none" ? "" : row.defaultValue;
        EXPECT_TRUE(applyConfigLine(host, row.key + "=" + value, config)) << row.key;
        // A userCommand line fills a slot even when it is empty.
        if (row.key == "userCommand") config.userCommandCount = 0;
        EXPECT_TRUE(config == Config{}) << row.key << " documented as " << row.defaultValue;
    }
}

}  // namespace
}  // namespace quorvel::scheduler
