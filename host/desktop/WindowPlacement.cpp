/*
 * Decides the game window's place and carries it between runs as a small JSON file. At startup the
 * file's path leads to a size-limited read, a strict parse and then a fit against the usable
 * screen areas, which yields the window setup. Saving goes the other way, from placement to text
 * to a replaced file. A problem in the kept file costs only the remembered place: loading then
 * gives nothing and the first window's size is used.
 */
#include "WindowPlacement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "InstallPaths.h"
#include "ox/DurableFile.h"
#include "render/Rasterizer.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

constexpr double kDesignAspect = 809.0 / 1439.0;  // Width over height of the game's design
constexpr double kShareOfHeight = 0.85;
constexpr double kMostOfWidth = 0.95;  // On a narrow screen, the share of its width
constexpr int kSmallest = 90;          // The window's minimum width (160 high)
constexpr int kLargest = 16384;

// The shared area of two rectangles, 0 when they only touch or lie apart. Both sides are tested
// because two negative extents would multiply to a positive area.
long long overlap(const ox::WindowRect& a, const ox::WindowRect& b) {
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// On a 1920 x 1080 area the height is 918 and the width 516, placed at 702, 81 from the area's
// corner. On a 400 x 1000 area the width of 477 exceeds 380, so the width becomes 380 and the
// height is worked back from it as 675.
ox::WindowRect firstWindow(const ox::WindowRect& area) {
    int height = int(area.height * kShareOfHeight);
    int width = int(height * kDesignAspect);
    if (width > area.width * kMostOfWidth) {
        width = int(area.width * kMostOfWidth);
        height = int(width / kDesignAspect);
    }
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

WindowPlacement chooseWindow(const std::optional<WindowPlacement>& remembered,
                             const std::vector<ox::WindowRect>& areas) {
    // With no area there is nothing to fit against, so a remembered place is returned unchecked.
    if (areas.empty()) {
        if (remembered) return *remembered;
        return {{ox::WindowSetup::kCentred, ox::WindowSetup::kCentred, 450, 800}, false};
    }
    if (remembered) {
        // The area that holds most of the window (the first when it lies on none).
        const ox::WindowRect* best = &areas.front();
        // The strict comparison keeps the earlier area on a tie, and so the first one when every
        // overlap is 0.
        for (const auto& area : areas)
            if (overlap(area, remembered->place) > overlap(*best, remembered->place)) best = &area;
        ox::WindowRect place = remembered->place;
        // This test must come before the clamps: std::clamp needs its lower bound not to exceed
        // its upper one, which holds only when the window is no larger than the area. A 516 wide
        // window at x 1800 on an area from 0 to 1920 moves to 1404.
        if (place.width <= best->width && place.height <= best->height) {
            place.x = std::clamp(place.x, best->x, best->x + best->width - place.width);
            place.y = std::clamp(place.y, best->y, best->y + best->height - place.height);
            return {place, remembered->fullscreen};
        }
        // Only the size and position are given up here; fullscreen is still honoured.
        return {firstWindow(*best), remembered->fullscreen};
    }
    return {firstWindow(areas.front()), false};
}

// The keys must match those parsePlacement looks up, as it refuses a file that lacks one of them.
std::string placementText(const WindowPlacement& placement) {
    const nlohmann::json json = {{"x", placement.place.x},
                                 {"y", placement.place.y},
                                 {"width", placement.place.width},
                                 {"height", placement.place.height},
                                 {"fullscreen", placement.fullscreen}};
    return json.dump(2) + "\n";
}

std::optional<WindowPlacement> parsePlacement(const std::string& text, std::string& why) {
    // The false argument turns off exceptions, so bad JSON comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    WindowPlacement placement;
    // Reads one required integer into out, or sets why and leaves out alone. A value written as
    // 450.0 is refused, since JSON holds it as floating point.
    const auto whole = [&](const char* key, int& out, int least, int most) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number_integer()) {
            why = std::string("no whole number \"") + key + "\"";
            return false;
        }
        const auto value = it->get<long long>();
        if (value < least || value > most) {
            why = std::string("\"") + key + "\" out of range";
            return false;
        }
        out = int(value);
        return true;
    };
    // The chain stops at the first field that fails, so why names that one.
    if (!whole("x", placement.place.x, -kLargest, kLargest) ||
        !whole("y", placement.place.y, -kLargest, kLargest) ||
        !whole("width", placement.place.width, kSmallest, kLargest) ||
        !whole("height", placement.place.height, kSmallest, kLargest))
        return std::nullopt;
    const auto full = json.find("fullscreen");
    if (full == json.end() || !full->is_boolean()) {
        why = "no true or false \"fullscreen\"";
        return std::nullopt;
    }
    placement.fullscreen = full->get<bool>();
    return placement;
}

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. The empty result is a
// valid argument to loadPlacement and savePlacement, which then do nothing and print nothing.
std::string placementFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return (fs::path(xdg) / "oxbow-blocks" / "window.json").string();
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return (fs::path(home) / ".config" / "oxbow-blocks" / "window.json").string();
    return {};
}

std::optional<WindowPlacement> loadPlacement(const std::string& file) {
    if (file.empty()) return std::nullopt;
    std::error_code error;
    // symlink_status doesn't follow links, so a link in the file's place is reported as not a
    // plain file. A missing file is normal on a first run and returns without a message.
    const auto status = fs::symlink_status(file, error);
    if (error || status.type() == fs::file_type::not_found) return std::nullopt;
    std::string why = "not a plain file";
    if (status.type() == fs::file_type::regular) {
        // Far more than a placement takes: a huge file is damaged, not read whole.
        constexpr std::uintmax_t kMostBytes = 4096;
        std::ifstream in(file, std::ios::binary);
        if (const auto size = fs::file_size(file, error); error || size > kMostBytes) {
            why = "too large";
        } else if (!in) {
            why = "unreadable";
        } else if (auto placement =
                       parsePlacement(std::string(std::istreambuf_iterator<char>(in), {}), why)) {
            return placement;
        }
    }
    std::cerr << "blocks: the window's place in " << file << " is ignored (" << why
              << "); the window opens at its first size\n";
    return std::nullopt;
}

bool savePlacement(const std::string& file, const WindowPlacement& placement) {
    if (file.empty()) return false;
    std::error_code made;
    fs::create_directories(fs::path(file).parent_path(), made);
    std::string error;
    // An existing folder is not an error for create_directories. When the folder can't be made the
    // write isn't tried, and the message takes its reason from whichever step failed.
    if (!made && ox::durable::replaceFile(file, placementText(placement), true, &error)) return true;
    std::cerr << "blocks: cannot keep the window's place in " << file << ": "
              << (made ? made.message() : error) << "\n";
    return false;
}

ox::WindowSetup gameWindowSetup(const std::optional<ox::WindowRect>& size, const std::string& file) {
    ox::WindowSetup setup;
    setup.title = "Oxbow Blocks";
    setup.appId = OX_APP_ID;
    // Without its picture the window has no icon; the game plays on.
    if (!ox::render::decodePng(installPaths().iconFile, setup.icon)) setup.icon = {};
    // A given size bypasses the kept file entirely, including its fullscreen flag. Otherwise an
    // empty or missing file makes loadPlacement return nullopt, and chooseWindow falls back to the
    // first window.
    if (size) {
        setup.place = *size;
    } else {
        const WindowPlacement chosen = chooseWindow(loadPlacement(file), ox::SdlBackend::usableAreas());
        setup.place = chosen.place;
        setup.fullscreen = chosen.fullscreen;
    }
    return setup;
}

}  // namespace launcher
