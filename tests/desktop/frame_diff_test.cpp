// Finding what changed between two frames: the window rests on an empty region and
// redraws only the region it returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backend/sdl/FrameDiff.h"

namespace {

using ox::DrawCommand;
using ox::DrawList;
using ox::PixelRect;

std::string show(const PixelRect& r) {
    // Appended rather than "(" + text, which GCC 12 warns about falsely (-Wrestrict) when optimising.
    return std::string("(")
        .append(std::to_string(r.x))
        .append(", ")
        .append(std::to_string(r.y))
        .append(", ")
        .append(std::to_string(r.w))
        .append(", ")
        .append(std::to_string(r.h))
        .append(")");
}

// A solid square of side 10 at (x, y) in output pixels (the transform is the identity).
DrawCommand square(float x, float y, ox::Color4B color = {10, 20, 30, 255}) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Solid;
    cmd.toWorld.tx = x;
    cmd.toWorld.ty = y;
    cmd.size = {10.f, 10.f};
    cmd.color = color;
    return cmd;
}

// The regions in a fixed order: the diff gives them in none.
std::vector<std::string> showAll(const std::vector<PixelRect>& regions) {
    std::vector<std::string> shown;
    for (const PixelRect& r : regions) shown.push_back(show(r));
    std::sort(shown.begin(), shown.end());
    return shown;
}

DrawList listOf(std::initializer_list<DrawCommand> commands) {
    DrawList list;
    for (const DrawCommand& c : commands) list.add(c);
    return list;
}

TEST(FrameDiff, TheRegionCoversEveryChangedCommandWhereItWasAndWhereItIs) {
    struct Case {
        const char* name;
        std::function<DrawList()> next;  // The frame after {square(0, 0), square(50, 50)}
        PixelRect expected;
        std::vector<PixelRect> regions;  // Apart where their union would redraw more
    };
    const Case cases[] = {
        {"the same frame",
         [] {
             return listOf({square(0, 0), square(50, 50)});
         },
         {},
         {}},
        {"one square moved",
         [] {
             return listOf({square(0, 0), square(60, 50)});
         },
         {49, 49, 22, 12},
         {{49, 49, 22, 12}}},
        {"one square's opacity",
         [] {
             return listOf({square(0, 0, {10, 20, 30, 128}), square(50, 50)});
         },
         {0, 0, 11, 11},  // Clipped at the output's edge
         {{0, 0, 11, 11}}},
        {"both changed",
         [] {
             return listOf({square(0, 0, {1, 2, 3, 255}), square(50, 50, {1, 2, 3, 255})});
         },
         {0, 0, 61, 61},
         {{0, 0, 11, 11}, {49, 49, 12, 12}}},
        {"a square made transparent",
         [] {
             return listOf({square(0, 0), square(50, 50, {10, 20, 30, 0})});
         },
         {49, 49, 12, 12},
         {{49, 49, 12, 12}}},
        {"a command more",
         [] {
             return listOf({square(0, 0), square(50, 50), square(20, 20)});
         },
         {19, 19, 12, 12},
         {{19, 19, 12, 12}}},
        {"a command more before the others",
         [] {
             return listOf({square(20, 20), square(0, 0), square(50, 50)});
         },
         {19, 19, 12, 12},
         {{19, 19, 12, 12}}},
        {"a command fewer", [] { return listOf({square(50, 50)}); }, {0, 0, 11, 11}, {{0, 0, 11, 11}}},
        {"one taken away, another added",
         [] {
             return listOf({square(50, 50), square(20, 20)});
         },
         {0, 0, 31, 31},
         {{0, 0, 11, 11}, {19, 19, 12, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ox::FrameDiff diff;
        const DrawList first = listOf({square(0, 0), square(50, 50)});
        EXPECT_EQ(show(diff.update(first, ox::Affine(), 1, 100, 80)), show({0, 0, 100, 80}))
            << "the first frame is drawn whole";
        EXPECT_EQ(show(diff.update(c.next(), ox::Affine(), 1, 100, 80)), show(c.expected));
        EXPECT_EQ(showAll(diff.regions()), showAll(c.regions));
    }
}

TEST(FrameDiff, ManyScatteredChangesStayAFewRegions) {
    // Twenty squares apart along a diagonal, every one recoloured: no more than the most
    // regions, together covering every change.
    DrawList before;
    DrawList after;
    for (int i = 0; i < 20; ++i) {
        before.add(square(float(i * 20), float(i * 20)));
        after.add(square(float(i * 20), float(i * 20), {1, 2, 3, 255}));
    }
    ox::FrameDiff diff;
    diff.update(before, ox::Affine(), 1, 400, 400);
    diff.update(after, ox::Affine(), 1, 400, 400);
    ASSERT_LE(diff.regions().size(), ox::FrameDiff::kMostRegions);
    ASSERT_GT(diff.regions().size(), 1u);
    for (int i = 0; i < 20; ++i) {
        const PixelRect changed =
            ox::intersect(ox::commandBounds(after.commands()[size_t(i)], ox::Affine()), {0, 0, 400, 400});
        bool covered = false;
        for (const PixelRect& r : diff.regions()) covered = covered || ox::intersect(r, changed) == changed;
        EXPECT_TRUE(covered) << "square " << i;
    }
}

// Paints the list's squares (solid, axis-aligned) into a grid of width x height, each
// pixel holding the hash of the last command over it, as a painter would draw them.
std::vector<uint64_t> paint(const DrawList& list, int width, int height) {
    std::vector<uint64_t> pixels(size_t(width) * size_t(height), 0);
    for (const DrawCommand& cmd : list.commands()) {
        const int x0 = int(cmd.toWorld.tx);
        const int y0 = int(cmd.toWorld.ty);
        for (int y = std::max(y0, 0); y < std::min(y0 + int(cmd.size.height), height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + int(cmd.size.width), width); ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = ox::commandHash(cmd);
    }
    return pixels;
}

TEST(FrameDiff, CommandsAddedRemovedAndChangedAnywhereLeaveNoChangedPixelOutsideTheRegions) {
    // Overlapping squares from a small palette, so that equal commands recur and the
    // matching has choices; the next frame adds, removes and recolours some anywhere in the
    // list. Past the most differences the diff matches (the last rounds), it must still
    // cover them all.
    constexpr int kWidth = 120;
    constexpr int kHeight = 90;
    std::mt19937 random(7);
    const auto someSquare = [&] {
        const uint8_t shade = uint8_t(random() % 3);
        return square(float(random() % 110), float(random() % 80), {shade, 0, 0, 255});
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t count = round < 190 ? 1 + random() % 40 : 400;
        std::vector<DrawCommand> before;
        for (size_t i = 0; i < count; ++i) before.push_back(someSquare());
        std::vector<DrawCommand> after;
        const unsigned changeOneIn = round < 190 ? 2 + random() % 8 : 1;
        for (const DrawCommand& cmd : before) {
            // The last rounds only replace, so that the list keeps its length.
            switch (random() % changeOneIn != 0 ? 3 : round >= 195 ? 1 : random() % 3) {
                case 0:  // Removed
                    break;
                case 1:  // Another in its place
                    after.push_back(someSquare());
                    break;
                case 2:  // One added before it
                    after.push_back(someSquare());
                    after.push_back(cmd);
                    break;
                default:
                    after.push_back(cmd);
            }
        }
        DrawList was;
        for (const DrawCommand& cmd : before) was.add(cmd);
        DrawList is;
        for (const DrawCommand& cmd : after) is.add(cmd);
        ox::FrameDiff diff;
        diff.update(was, ox::Affine(), 1, kWidth, kHeight);
        const PixelRect dirty = diff.update(is, ox::Affine(), 1, kWidth, kHeight);
        const std::vector<uint64_t> a = paint(was, kWidth, kHeight);
        const std::vector<uint64_t> b = paint(is, kWidth, kHeight);
        int uncovered = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (a[size_t(y) * kWidth + size_t(x)] == b[size_t(y) * kWidth + size_t(x)]) continue;
                const PixelRect pixel{x, y, 1, 1};
                bool covered = false;
                for (const PixelRect& r : diff.regions())
                    covered = covered || ox::intersect(r, pixel) == pixel;
                if (!covered || ox::intersect(dirty, pixel) != pixel) ++uncovered;
            }
        }
        EXPECT_EQ(uncovered, 0);
    }
}

TEST(FrameDiff, AKeptListIsComparedWhereItSaysItChangedWhenNoRevisionWasMissed) {
    // Revision 1: two squares.
    DrawList kept;
    kept.beginRebuild(1);
    kept.add(square(0, 0));
    kept.add(square(50, 50));
    ox::FrameDiff diff;
    EXPECT_EQ(show(diff.update(kept, ox::Affine(), 1, 100, 80)), show({0, 0, 100, 80}));
    EXPECT_TRUE(diff.update(kept, ox::Affine(), 1, 100, 80).empty()) << "the same revision";

    // Revision 2 moves the second square: only it is compared.
    DrawList moved = listOf({square(60, 50)});
    kept.beginPatch();
    kept.replace(1, moved);
    EXPECT_EQ(show(diff.update(kept, ox::Affine(), 1, 100, 80)), show({49, 49, 22, 12}));

    // Revisions 3 and 4 go by, the diff sees only the last: it compares every command and
    // finds the change of revision 3 too.
    DrawList recoloured = listOf({square(0, 0, {1, 2, 3, 255})});
    kept.beginPatch();
    kept.replace(0, recoloured);
    DrawList back = listOf({square(50, 50)});
    kept.beginPatch();
    kept.replace(1, back);
    EXPECT_EQ(show(diff.update(kept, ox::Affine(), 1, 100, 80)), show({0, 0, 71, 61}));
    EXPECT_EQ(diff.regions().size(), 2u);
}

TEST(FrameDiff, AChangedFrameKeyOrAForgottenFrameRedrawsEverything) {
    ox::FrameDiff diff;
    const DrawList list = listOf({square(0, 0)});
    diff.update(list, ox::Affine(), 1, 100, 80);
    EXPECT_TRUE(diff.update(list, ox::Affine(), 1, 100, 80).empty());
    EXPECT_EQ(show(diff.update(list, ox::Affine(), 2, 100, 80)), show({0, 0, 100, 80}))
        << "a new clear colour";
    diff.forget();
    EXPECT_EQ(show(diff.update(list, ox::Affine(), 2, 100, 80)), show({0, 0, 100, 80})) << "after forget";
    EXPECT_TRUE(diff.update(list, ox::Affine(), 2, 100, 80).empty());
}

TEST(FrameDiff, TextChangesAndWildTransformsAreSafe) {
    DrawCommand label;
    label.kind = DrawCommand::Kind::Text;
    label.size = {20.f, 10.f};
    label.color = {255, 255, 255, 255};
    label.text = "12";
    label.fontFile = "font.ttf";
    label.fontSize = 10.f;
    ox::FrameDiff diff;
    diff.update(listOf({label}), ox::Affine(), 1, 100, 80);
    label.text = "13";
    EXPECT_EQ(show(diff.update(listOf({label}), ox::Affine(), 1, 100, 80)), show({0, 0, 21, 11}));
    // A command pushed to infinity or squashed draws nothing and leaves no region.
    for (float bad : {INFINITY, NAN, 1e30f}) {
        DrawCommand far = square(0, 0);
        far.toWorld.tx = bad;
        ox::FrameDiff fresh;
        fresh.update(listOf({square(0, 0)}), ox::Affine(), 1, 100, 80);
        const PixelRect r = fresh.update(listOf({far}), ox::Affine(), 1, 100, 80);
        EXPECT_EQ(show(r), show({0, 0, 11, 11})) << "only the square that left is redrawn";
    }
}

}  // namespace
