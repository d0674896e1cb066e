// The layout at the screen sizes players hold, from phones of 16:9 to 20:9, tablets, and
// the wide screens of laptops and landscape windows, where the game stands in a portrait
// frame of 3:4 in the middle (on narrower screens the frame is the whole screen): one
// scripted run per size visits the title, the options and the store from the title,
// play, the pause window, the game-over window, the review request and the tutorial,
// dumps each and saves a picture of it (build/layout-shots/SIZE/). On every dump: a shown
// node is wholly on the frame or wholly off it, never cut by its edge (a full-screen
// picture or veil covers the frame whole); the board, the tray, the item row, the score
// bar and the menu buttons lie inside the frame and apart; each shown window lies inside
// the frame, its pictures apart and each text inside the picture it sits on, with a
// margin. In every step of the tutorial the picture's card leaves the logo's plate seen.
#include <gtest/gtest.h>
#include <png.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherRun.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Box {
    float x0, y0, x1, y1;
};

Box boxOf(const Json& node) {
    const Json& r = node.at("rect");
    const float x = r[0], y = r[1], w = r[2], h = r[3];
    return {x, y, x + w, y + h};
}

// Boxes that only touch along an edge do not overlap.
bool overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool inside(const Box& a, const Box& area, float margin = 0.f) {
    // A hundredth of a point absorbs the rounding of positions computed from the visible size.
    constexpr float kSlack = 0.01f;
    return a.x0 >= area.x0 + margin - kSlack && a.x1 <= area.x1 - margin + kSlack &&
           a.y0 >= area.y0 + margin - kSlack && a.y1 <= area.y1 - margin + kSlack;
}

std::string describe(const std::string& name, const Box& b) {
    char text[160];
    std::snprintf(text, sizeof text, "%s [%.1f, %.1f .. %.1f, %.1f]", name.c_str(), b.x0, b.y0, b.x1, b.y1);
    return text;
}

struct Screen {
    const char* name;
    int width, height;
};
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

const Screen kScreens[] = {
    {"720x1280", 720, 1280},   {"1080x1920", 1080, 1920}, {"1080x2340", 1080, 2340},
    {"1080x2400", 1080, 2400}, {"1440x3200", 1440, 3200}, {"390x844", 390, 844},
    {"1200x1920", 1200, 1920}, {"1536x2048", 1536, 2048}, {"1280x800", 1280, 800},
    {"1600x900", 1600, 900},   {"1920x1080", 1920, 1080},
};

// A screenshot's pixels, RGB, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture readPng(const fs::path& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

// What a text's box (its line height, more than its glyphs) must keep from the edges of
// the picture it sits on, in points.
constexpr float kTextMargin = 1.f;

class LayoutAtSize : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        const Screen& s = GetParam();
        size_ = std::to_string(s.width) + "x" + std::to_string(s.height);
        shots_ = fs::path(OX_BLOCKS_EXE).parent_path() / "layout-shots" / size_;
        fs::create_directories(shots_);
    }

    // Runs a script at this size in a fresh data folder; one dump per `dump` line.
    std::vector<Json> run(const std::string& name, const std::string& script,
                          const std::vector<std::string>& args) {
        const fs::path work = fs::path(OX_BLOCKS_EXE).parent_path() / "layout-runs" / (size_ + "-" + name);
        fs::remove_all(work);
        fs::create_directories(work / "data");
        std::ofstream(work / "script.txt") << script;
        std::vector<std::string> command = {"--headless",
                                            "--script",
                                            (work / "script.txt").string(),
                                            "--data-dir",
                                            (work / "data").string(),
                                            "--screen",
                                            size_,
                                            "--time",
                                            "1767225600"};
        command.insert(command.end(), args.begin(), args.end());
        const scenario::RunResult result = scenario::runLauncher(command, work);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<Json> dumps;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        fs::remove_all(work);
        return dumps;
    }

    std::string shot(const std::string& name) const {
        return "screenshot " + (shots_ / (name + ".png")).string() + "\n";
    }

    static std::string centre(const Json& dump, const std::string& node) {
        const Box b = boxOf(dump.at("nodes").at(node));
        return std::to_string((b.x0 + b.x1) / 2.f) + " " + std::to_string((b.y0 + b.y1) / 2.f);
    }

    // The portrait frame the game stands in: the screen up to 3:4, centred on a wider one.
    static Box frame(const Json& dump) {
        const float w = dump["layout"]["visibleWidth"].get<float>();
        const float h = dump["layout"]["visibleHeight"].get<float>();
        const float f = w <= 0.75f * h + 0.5f ? w : 0.75f * h;
        return {(w - f) / 2.f, 0.f, (w + f) / 2.f, h};
    }

    // Shown nodes are on the frame or off it, never cut by its edge.
    static void expectNoneCut(const Json& dump, const std::string& where) {
        const Box area = frame(dump);
        for (const auto& [name, node] : dump["nodes"].items()) {
            if (!node["visible"].get<bool>()) continue;
            const Box b = boxOf(node);
            if (b.x1 - b.x0 <= 0.f || b.y1 - b.y0 <= 0.f) continue;
            const bool covers = b.x0 <= area.x0 && b.y0 <= area.y0 && b.x1 >= area.x1 && b.y1 >= area.y1;
            EXPECT_TRUE(inside(b, area) || !overlap(b, area) || covers)
                << where << ": " << describe(name, b) << " is cut by the edge of the frame";
        }
    }

    // The named nodes that are shown lie inside the frame and apart from one another.
    static void expectInsideAndApart(const Json& dump, const std::vector<std::string>& names,
                                     const std::string& where) {
        const Box area = frame(dump);
        std::vector<std::pair<std::string, Box>> shown;
        for (const std::string& name : names) {
            ASSERT_TRUE(dump["nodes"].contains(name)) << where << ": no node " << name;
            const Json& node = dump["nodes"][name];
            if (!node["visible"].get<bool>()) continue;
            shown.emplace_back(name, boxOf(node));
            EXPECT_TRUE(inside(shown.back().second, area))
                << where << ": " << describe(name, shown.back().second) << " is not inside the frame";
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t k = i + 1; k < shown.size(); ++k)
                EXPECT_FALSE(overlap(shown[i].second, shown[k].second))
                    << where << ": " << describe(shown[i].first, shown[i].second) << " overlaps "
                    << describe(shown[k].first, shown[k].second);
    }

    static void expectTextInside(const Json& dump, const std::string& text, const std::string& field,
                                 const std::string& where) {
        const Box t = boxOf(dump["nodes"][text]), f = boxOf(dump["nodes"][field]);
        EXPECT_TRUE(inside(t, f, kTextMargin)) << where << ": " << describe(text, t) << " is not inside "
                                               << describe(field, f) << " with a margin";
    }

    // A shown window: inside the screen; its pictures apart; each text inside the picture
    // under it (the one it lies on, nested or drawn after it), with a margin.
    static void expectWindow(const Json& dump, const std::string& window, const std::string& where) {
        const Json& nodes = dump["nodes"];
        ASSERT_TRUE(nodes[window]["visible"].get<bool>()) << where << ": " << window << " is not shown";
        EXPECT_TRUE(inside(boxOf(nodes[window]), frame(dump)))
            << where << ": " << describe(window, boxOf(nodes[window])) << " is not inside the frame";
        std::vector<std::pair<std::string, Box>> pictures, texts;
        for (const auto& [name, node] : nodes.items()) {
            if (name.rfind(window + ".", 0) != 0 || !node["visible"].get<bool>()) continue;
            const std::string part = name.substr(window.size() + 1);
            if (part == "veil") continue;
            const bool text = part.rfind("label", 0) == 0 || part.find(".label") != std::string::npos;
            if (text)
                texts.emplace_back(name, boxOf(node));
            else if (part.find('.') == std::string::npos)
                pictures.emplace_back(name, boxOf(node));
        }
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t k = i + 1; k < pictures.size(); ++k)
                EXPECT_FALSE(overlap(pictures[i].second, pictures[k].second))
                    << where << ": " << describe(pictures[i].first, pictures[i].second) << " overlaps "
                    << describe(pictures[k].first, pictures[k].second);
        for (const auto& [name, box] : texts) {
            bool onPicture = false;
            for (const auto& [picture, under] : pictures)
                onPicture = onPicture || inside(box, under, kTextMargin);
            // A text nested in a picture lies on that picture.
            const std::string parent = name.substr(0, name.rfind('.'));
            if (parent != window && nodes.contains(parent))
                onPicture = onPicture || inside(box, boxOf(nodes[parent]), kTextMargin);
            EXPECT_TRUE(onPicture) << where << ": " << describe(name, box)
                                   << " does not lie inside a picture of the window with a margin";
        }
    }

    // The logo's BLOCKS plate (the band 112 to 172 pixels down its 190-pixel picture,
    // 58 pixels in from each side) shows in the picture: no pixel of it is the white of
    // the tutorial's card (under the tutorial's shade the plate's own white is grey).
    void expectPlateSeen(const Json& dump, const std::string& shotName, const std::string& where) const {
        const Picture picture = readPng(shots_ / (shotName + ".png"));
        ASSERT_GT(picture.width, 0) << where << ": no picture " << shotName;
        const Box logo = boxOf(dump["nodes"]["titleLogo"]);
        const float toPixels = float(picture.height) / dump["layout"]["visibleHeight"].get<float>();
        const int x0 = int(std::lround((logo.x0 + 58.f) * toPixels)),
                  x1 = int(std::lround((logo.x1 - 58.f) * toPixels));
        const int y0 = picture.height - int(std::lround((logo.y1 - 112.f) * toPixels));
        const int y1 = picture.height - int(std::lround((logo.y1 - 172.f) * toPixels));
        int white = 0, all = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
                const unsigned char* p = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
                white += p[0] >= 235 && p[1] >= 235 && p[2] >= 235;
                ++all;
            }
        ASSERT_GT(all, 0) << where << ": the plate lies off the picture";
        EXPECT_LT(white, all / 100) << where << ": the tutorial's card covers the logo's plate (" << white
                                    << " of " << all << " pixels)";
    }

    std::string size_;
    fs::path shots_;
};

// Five more quick game overs from play, each retried but the last: the sixth of a run
// shows the review request.
std::string reviewAtSixthGameOver(const std::string& retry) {
    const std::string gameOver =
        "set-score 40\nset-board 1111.1111. 111.1111.1 11.1111.11 1.1111.111 .1111.1111 1111.1111. "
        "111.1111.1 "
        "11.1111.11 1.1111.111 .1111.1111\nset-tray 0 0 9 0 9 1\nplace 0 0 0\n";
    std::string script;
    for (int k = 0; k < 4; ++k) script += gameOver + "tap " + retry + "\nuntil-state 2\n";
    return script + gameOver + "until-state 14\nwait 1\ndump\n";
}

TEST_P(LayoutAtSize, ScreensAndWindowsFitAndKeepApart) {
    // A first run finds where the buttons are at this size.
    const std::vector<Json> probe = run("probe", "wait 3.4\ndump\nplace 1 3 3\nuntil-state 2\nwait 1\ndump\n",
                                        {"--setting", "TUTORIAL=true"});
    ASSERT_EQ(probe.size(), 2u);
    const Json& title = probe[0];
    const Json& play = probe[1];
    // Board square centres, and the right-bottom window button (X(6), Y(2)).
    const float originX = play["layout"]["boardOriginX"], originY = play["layout"]["boardOriginY"];
    const std::string retry =
        std::to_string(originX + 31.f + 70.f * 6.f) + " " + std::to_string(originY + 31.f + 69.f * 2.f);

    const std::string script =
        "wait 3.4\ndump\n" + shot("title") +                                                        // title
        "tap " + centre(title, "optionButton") + "\nwait 1\ndump\n" + shot("options") +             // options
        "back\nwait 1\ntap " + centre(title, "storeButton") + "\nwait 1\ndump\n" + shot("store") +  // store
        "back\nwait 1\nplace 1 3 3\nuntil-state 2\nwait 1\ndump\n" + shot("play") +                 // play
        "back\nwait 1\ndump\n" + shot("pause") +                                                    // pause
        "back\nwait 1\nset-stock 0 0\nset-stock 1 0\nset-stock 2 0\n"
        "set-board 111111111. 11111111.1 1111111.11 111111.111 11111.1111 1111.11111 111.111111 "
        "11.1111111 1.11111111 ..11111111\n"
        "set-tray 0 0 9 0 -1 0\nset-score 1234\nplace 0 1 0\nwait 1.5\ndump\n" +
        shot("gameover") +  // game over
        "tap " + retry + "\nuntil-state 2\nwait 1\ndump\n" + reviewAtSixthGameOver(retry) +
        shot("review");  // retried
    const std::vector<Json> dumps = run("screens", script, {"--setting", "TUTORIAL=true"});
    ASSERT_EQ(dumps.size(), 8u);
    const char* names[] = {"title", "options", "store", "play", "pause", "game over", "retried", "review"};
    for (size_t i = 0; i < dumps.size(); ++i) expectNoneCut(dumps[i], size_ + " " + names[i]);

    const std::vector<std::string> titleNodes = {"board",        "tray1",          "titleLogo",
                                                 "cafeButton",   "rankingButton",  "storeButton",
                                                 "optionButton", "tutorialButton", "achievementsButton"};
    expectInsideAndApart(dumps[0], titleNodes, size_ + " title");
    // The title's arrow points at the title piece from between the piece and the board.
    expectInsideAndApart(dumps[0], {"board", "titleGuide", "rankingButton"}, size_ + " title");
    expectWindow(dumps[1], "optionWindow", size_ + " options");
    expectWindow(dumps[2], "storeWindow", size_ + " store");

    const std::vector<std::string> playNodes = {"board",      "tray0",      "tray1",        "tray2",
                                                "item0",      "item1",      "item2",        "itemCount0",
                                                "itemCount1", "itemCount2", "topScorePanel"};
    for (const size_t i : {size_t(3), size_t(6)}) {
        const std::string where = size_ + " " + names[i];
        expectInsideAndApart(dumps[i], playNodes, where);
        EXPECT_TRUE(
            inside(boxOf(dumps[i]["nodes"]["pauseButton"]), boxOf(dumps[i]["nodes"]["topScorePanel"])))
            << where << ": the pause button does not lie on the score bar";
        for (const char* value : {"scoreLabel", "bestLabel", "jewelLabel"})
            expectTextInside(dumps[i], value, "topScorePanel", where);
    }
    expectWindow(dumps[4], "pauseWindow", size_ + " pause");
    expectWindow(dumps[5], "gameOverWindow", size_ + " game over");
    expectWindow(dumps[7], "reviewWindow", size_ + " review");
}

TEST_P(LayoutAtSize, TheTutorialKeepsItsHintsOnTheScreen) {
    const std::vector<Json> probe =
        run("tutorial-probe", "wait 3.4\nplace 1 3 3\nuntil-state 16\nwait 1\ndump\n", {});
    ASSERT_EQ(probe.size(), 1u);
    const Json& first = probe[0];
    std::string script = "wait 3.4\nplace 1 3 3\nuntil-state 16\nwait 1\ndump\n" + shot("tutorial0");
    const char* moves[] = {"place 0 6 2", "tap ITEM0", "place 2 2 5", "tap ITEM1", "tap ITEM2"};
    for (int step = 0; step < 5; ++step) {
        std::string move = moves[step];
        if (const size_t at = move.find("ITEM"); at != std::string::npos)
            move = "tap " + centre(first, "item" + move.substr(at + 4));
        script += move + "\nuntil-state 16\nwait 1\ndump\n" + shot("tutorial" + std::to_string(step + 1));
    }
    const std::vector<Json> dumps = run("tutorial", script, {});
    ASSERT_EQ(dumps.size(), 6u);
    for (size_t step = 0; step < dumps.size(); ++step) {
        const std::string where = size_ + " tutorial step " + std::to_string(step);
        EXPECT_EQ(dumps[step]["tutorialStep"], int(step)) << where;
        expectNoneCut(dumps[step], where);
        expectPlateSeen(dumps[step], "tutorial" + std::to_string(step), where);
        // The pointer bobs just under the board; it must leave the pieces and the item
        // buttons uncovered.
        expectInsideAndApart(dumps[step], {"board", "item0", "item1", "item2"}, where);
        std::vector<std::string> pointerAndWhatItPointsAt = {"tutorialGuide", "item0", "item1", "item2"};
        for (const char* piece : {"tray0", "tray1", "tray2"})
            if (dumps[step]["nodes"].contains(piece)) pointerAndWhatItPointsAt.push_back(piece);
        expectInsideAndApart(dumps[step], pointerAndWhatItPointsAt, where);
        // In an item step the pointer stands just left of the button to tap, level with it.
        const int item = step == 1 ? 0 : step == 3 ? 1 : step == 4 ? 2 : -1;
        if (item >= 0) {
            const Box pointer = boxOf(dumps[step]["nodes"]["tutorialGuide"]);
            const Box button = boxOf(dumps[step]["nodes"]["item" + std::to_string(item)]);
            EXPECT_LE(pointer.x1, button.x0) << where;
            EXPECT_GE(pointer.x1, button.x0 - 20.f) << where << ": the pointer is far from item " << item;
            EXPECT_TRUE(pointer.y0 < button.y1 && button.y0 < pointer.y1)
                << where << ": not level with the item";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutAtSize, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             std::string name = p.param.name;
                             for (char& c : name)
                                 if (c == 'x') c = '_';
                             return name;
                         });

}  // namespace
