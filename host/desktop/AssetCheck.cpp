#include "AssetCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "render/Rasterizer.h"

namespace launcher {

namespace {

constexpr int kShapes = 32;       // The table's size: every index the deals can draw
constexpr int kShapeDigits = 25;  // One 5 x 5 shape

// The pictures without which a screen cannot be played or left: the background, the
// board's and the pieces' cells, the items and their pickups, the title and the bars.
std::vector<std::string> essentialPictures() {
    std::vector<std::string> names = {"BG.png",          "Block/BasicBlock.png",    "title/logo.png",
                                      "title/guide.png", "ui/top_score.png",        "ui/tile_guide.png",
                                      "ui/pause_d.png",  "menu_UI/menu_namebar.png"};
    char name[64];
    for (int colour = 1; colour <= 9; ++colour) {
        std::snprintf(name, sizeof name, "Block/B%d.png", colour);
        names.emplace_back(name);
    }
    for (int item = 1; item <= 4; ++item) {
        for (const char* state : {"on", "off", "stage"}) {
            std::snprintf(name, sizeof name, "item/it%02d%s.png", item, state);
            names.emplace_back(name);
        }
    }
    return names;
}

// The shape table holds every shape the deals use, and each has a cell.
std::optional<std::string> checkShapeTable(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "BlockTable.txt: missing or unreadable";
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int> cells;
    int digits = 0;
    for (const char c : text) {
        if (c != '0' && c != '1') continue;
        if (digits % kShapeDigits == 0) cells.push_back(0);
        cells.back() += c == '1';
        if (++digits == kShapes * kShapeDigits) break;
    }
    if (digits < kShapes * kShapeDigits)
        return "BlockTable.txt: " + std::to_string(digits / kShapeDigits) + " whole shapes, the game needs " +
               std::to_string(kShapes);
    for (int s = 0; s < kShapes; ++s)
        if (cells[size_t(s)] == 0) return "BlockTable.txt: shape " + std::to_string(s) + " has no cell";
    return std::nullopt;
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// A picture the game can load: a header the reader accepts, then whole chunks with
// matching checksums up to the end chunk. Cheaper than decoding every picture at every
// launch, and it finds a file cut short or damaged anywhere.
bool wholePng(const std::filesystem::path& path) {
    int width = 0, height = 0;
    if (!ox::render::measurePng(path.string(), width, height)) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (uint32_t(crc32(0, typeAndData, uInt(length + 4))) != bigEndian32(bytes, at + 8 + length))
            return false;
        if (bytes.compare(at + 4, 4, "IEND") == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

}  // namespace

std::optional<std::string> findUnusableAsset(const std::string& assetsDir) {
    const std::filesystem::path root(assetsDir);
    if (auto problem = checkShapeTable(root / "BlockTable.txt")) return problem;
    for (const std::string& name : essentialPictures())
        if (!wholePng(root / name)) return name + ": missing or not a readable picture";
    return std::nullopt;
}

}  // namespace launcher
