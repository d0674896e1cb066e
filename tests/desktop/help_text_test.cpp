// The --help layout's wrapping: lines within the width at the indent, long words alone.
#include <gtest/gtest.h>

#include "HelpText.h"

namespace {

TEST(WrapText, BreaksAtSpacesWithinTheWidth) {
    struct Case {
        const char* text;
        int indent;
        int width;
        const char* want;
    };
    const Case cases[] = {
        {"", 4, 20, ""},
        {"one two three", 0, 20, "one two three\n"},
        {"one two three", 2, 9, "  one two\n  three\n"},
        {"exactly ten", 0, 11, "exactly ten\n"},
        {"a /a/very/long/path/that/cannot/break b", 2, 12,
         "  a\n  /a/very/long/path/that/cannot/break\n  b\n"},
        {"spaces   between  words ", 0, 80, "spaces between words\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(launcher::wrapText(c.text, c.indent, c.width), c.want) << c.text;
}

}  // namespace
