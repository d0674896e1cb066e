// The localised text table: the line parser and the choice of the language file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TextTable.h"
#include "ox/ox.h"
#include "screens_fixture.h"

namespace {

std::vector<signed char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// "line1\nline2\n...lineN\n", each line ending with the given terminator.
std::string numberedLines(int n, const std::string& end) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line" + std::to_string(i) + end;
    return text;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;  // Entries after entry 0
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class TextTableParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextTableParse, GivesTheFilesLines) {
    const ParseCase& c = GetParam();
    std::vector<std::string> expected = {"xx"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(texttable::parseTextTable("xx", bytesOf(c.bytes)), expected);
}

std::vector<std::string> lineNames(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("line" + std::to_string(i));
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextTableParse,
    ::testing::Values(ParseCase{"LineFeeds", numberedLines(21, "\n"), lineNames(21)},
                      ParseCase{"CarriageReturnLineFeeds", numberedLines(21, "\r\n"), lineNames(21)},
                      ParseCase{"CarriageReturnsInsideALine", "a\rb\r\nc\n", {"ab", "c"}},
                      ParseCase{"EmptyLines", "a\n\n\nb\n", {"a", "", "", "b"}},
                      ParseCase{"MoreThan21Lines", numberedLines(30, "\n"), lineNames(21)},
                      ParseCase{"FewerThan21Lines", numberedLines(5, "\n"), lineNames(5)},
                      ParseCase{"LastLineWithoutLineFeed", "a\nb", {"a", "b"}}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

TEST(TextTableParse, EmptyFileGivesAnEmptyTable) {
    EXPECT_TRUE(texttable::parseTextTable("en", {}).empty());
}

// The language files live in a scratch assets folder; next to them lie files that a
// path built from a crafted code would reach.
class TextTableLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        assets_.writeText("DataSheet/data/en.data", "english\n");
        assets_.writeText("DataSheet/data/fr.data", "french\n");
        assets_.writeText("DataSheet/x.data", "outside\n");
        assets_.writeText("DataSheet/etc.data", "outside\n");
        assets_.writeText("DataSheet/data/sub/fr.data", "nested\n");
        ox::FileUtils::getInstance()->setAssetsRoot(assets_.path());
        ox::FileUtils::getInstance()->setSearchPaths({});
    }
    screenstest::ScratchDir assets_;
};

TEST_F(TextTableLoad, PicksTheLanguageFileOrFallsBackToEnglish) {
    const struct {
        const char* code;
        std::vector<std::string> expected;
    } cases[] = {
        {"fr", {"fr", "french"}},
        {"de", {"en", "english"}},            // No file for the language
        {"0", {"en", "english"}},             // The host could not tell
        {"../x", {"en", "english"}},          // Would reach DataSheet/x.data
        {"en/../../etc", {"en", "english"}},  // Would reach DataSheet/etc.data
        {"sub/fr", {"en", "english"}},        // Would name a file in a folder below
        {"", {"en", "english"}},
        {"abcdefghi", {"en", "english"}},  // Longer than a language tag
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("code \"") + c.code + "\"");
        EXPECT_EQ(texttable::loadTextTable(c.code), c.expected);
    }
}

TEST_F(TextTableLoad, NoEnglishFileLeavesTheTableEmpty) {
    screenstest::ScratchDir empty;
    ox::FileUtils::getInstance()->setAssetsRoot(empty.path());
    EXPECT_TRUE(texttable::loadTextTable("fr").empty());
}

}  // namespace
