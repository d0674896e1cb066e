// Where the window opens: the first window's shape on real screen sizes, a remembered
// place kept, moved onto the screen or given up, and the file's damaged forms.
#include <gtest/gtest.h>

#include <ostream>

#include "WindowPlacement.h"

namespace ox {
// Googletest finds PrintTo by argument-dependent lookup, so it must stand in the type's own
// namespace. A failure then reads like 366x652+500+58: size first, then position.
void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
}  // namespace ox

namespace launcher {
void PrintTo(const WindowPlacement& p, std::ostream* os) {
    ox::PrintTo(p.place, os);
    *os << (p.fullscreen ? " fullscreen" : "");
}
}  // namespace launcher

namespace {

using launcher::WindowPlacement;
using ox::WindowRect;

// The right and bottom edges may coincide with the area's: x 1066 with width 300 ends at 1366 and
// is still inside a 1366 wide screen.
bool inside(const WindowRect& r, const WindowRect& area) {
    return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
           r.y + r.height <= area.y + area.height;
}

// The design's shape at 85% of the usable height, centred; a screen too narrow for it
// (a portrait phone-like one) gives the width its share instead.
TEST(FirstWindow, HasTheDesignShapeWithinTheScreen) {
    struct Case {
        WindowRect area;
        WindowRect window;
    };
    // Sizes and offsets round down. For 1366x768, 85% of 768 is 652.8, so the height is 652; 652 *
    // 809 / 1439 gives width 366; the offsets are (1366 - 366) / 2 = 500 and (768 - 652) / 2 = 58.
    // The area's own origin is added, as in 32 + 79 = 111 below the panel.
    const Case cases[] = {
        {{0, 0, 1366, 768}, {500, 58, 366, 652}},
        {{0, 0, 2560, 1440}, {936, 108, 688, 1224}},
        {{0, 32, 1920, 1048}, {710, 111, 500, 890}},  // A panel above: the usable part only
        {{1920, 0, 1080, 1920}, {2001, 144, 917, 1632}},
        {{0, 0, 400, 1200}, {10, 262, 380, 675}},  // Narrow: 95% of the width
    };
    for (const auto& c : cases) {
        const WindowRect got = launcher::firstWindow(c.area);
        EXPECT_EQ(got, c.window);
        EXPECT_TRUE(inside(got, c.area));
        // Whole pixels cannot hold the ratio exactly: 366 / 652 is about 0.5613 against 0.5622,
        // hence the tolerance. The cast keeps the division from being done in integers.
        EXPECT_NEAR(double(got.width) / got.height, 809.0 / 1439.0, 0.003);
    }
}

TEST(ChooseWindow, KeepsMovesOrGivesUpARememberedPlace) {
    const std::vector<WindowRect> laptop{{0, 0, 1366, 768}};
    const std::vector<WindowRect> twoScreens{{0, 0, 1366, 768}, {1366, 0, 2560, 1440}};
    struct Case {
        const char* what;
        std::optional<WindowPlacement> remembered;
        std::vector<WindowRect> areas;
        WindowPlacement want;
    };
    // A window that fits is shifted just far enough: 1200 + 300 passes 1366, so x becomes 1366 -
    // 300 = 1066, and y becomes 768 - 500 = 268. One too large for the screen loses its size and
    // place but keeps its fullscreen flag.
    const Case cases[] = {
        {"none: the first window", std::nullopt, laptop, {{500, 58, 366, 652}, false}},
        {"on the screen: kept",
         WindowPlacement{{10, 20, 300, 500}, true},
         laptop,
         {{10, 20, 300, 500}, true}},
        {"half off the right edge: moved in",
         WindowPlacement{{1200, 300, 300, 500}, false},
         laptop,
         {{1066, 268, 300, 500}, false}},
        {"on a display now gone: moved onto the one left",
         WindowPlacement{{2000, 100, 300, 500}, false},
         laptop,
         {{1066, 100, 300, 500}, false}},
        {"on the second display: kept there",
         WindowPlacement{{2000, 100, 600, 1000}, false},
         twoScreens,
         {{2000, 100, 600, 1000}, false}},
        {"larger than the screen now: the first window",
         WindowPlacement{{0, 0, 688, 1224}, true},
         laptop,
         {{500, 58, 366, 652}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(launcher::chooseWindow(c.remembered, c.areas), c.want);
    }
}

TEST(PlacementFile, ReadsWhatItWritesAndRefusesDamage) {
    // The negative x must survive the round trip: a place partly off the screen is valid in the
    // file, and fitting it to the screens is left to chooseWindow.
    const WindowPlacement placement{{-40, 25, 400, 711}, true};
    std::string why;
    EXPECT_EQ(launcher::parsePlacement(launcher::placementText(placement), why), placement) << why;

    struct Damaged {
        const char* text;
        // A fragment the message must contain, so the rest of the wording may change.
        const char* why;
    };
    // The forms run from text that is no object, through a missing or wrongly typed field, to
    // numbers out of range. The height 99999999999 does not fit in 32 bits, so it must be refused
    // before it is narrowed. A fullscreen of 1 is refused because it is a number, not a boolean.
    const Damaged damaged[] = {
        {"", "not a JSON object"},
        {"{\"x\": 1, \"y\": 2, \"width\": 300", "not a JSON object"},
        {"[1, 2, 300, 500]", "not a JSON object"},
        {R"({"y": 2, "width": 300, "height": 500, "fullscreen": false})", "\"x\""},
        {R"({"x": 1.5, "y": 2, "width": 300, "height": 500, "fullscreen": false})", "\"x\""},
        {R"({"x": 1, "y": 2, "width": "300", "height": 500, "fullscreen": false})", "\"width\""},
        {R"({"x": 1, "y": 2, "width": 10, "height": 500, "fullscreen": false})", "\"width\" out of range"},
        {R"({"x": 1, "y": 2, "width": 300, "height": 99999999999, "fullscreen": false})",
         "\"height\" out of range"},
        {R"({"x": 1, "y": 2, "width": 300, "height": 500, "fullscreen": 1})", "\"fullscreen\""},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.text);
        // Emptied for each case, so that a message left by the one before cannot satisfy the
        // search below.
        why.clear();
        EXPECT_FALSE(launcher::parsePlacement(d.text, why));
        EXPECT_NE(why.find(d.why), std::string::npos) << why;
    }
}

}  // namespace
