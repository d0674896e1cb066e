#include "AssetCheck.h"

#include <zlib.h>

#include <algorithm>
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

std::string wholeFile(const std::filesystem::path& path, bool& read) {
    std::ifstream in(path, std::ios::binary);
    read = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shape table holds every shape the deals use, and each has a cell.
std::optional<std::string> checkShapeTable(const std::filesystem::path& path) {
    bool read = false;
    const std::string text = wholeFile(path, read);
    if (!read) return "BlockTable.txt: missing or unreadable";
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
    bool read = false;
    const std::string bytes = wholeFile(path, read);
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

int16_t little16(const std::string& bytes, size_t at) {
    return int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8);
}

int32_t little32(const std::string& bytes, size_t at) {
    return int32_t(uint32_t(uint16_t(little16(bytes, at))) | uint32_t(uint16_t(little16(bytes, at + 2)))
                                                                 << 16);
}

// The dealing weights as the game reads them: row 1 of the sheet, found through the row
// start at byte 4, holds six 16-bit weights. The deal draws by the first five, so they
// must not all be 0 (every piece would be the smallest one), and none may be negative.
std::optional<std::string> checkRateTable(const std::filesystem::path& path) {
    constexpr const char* kName = "DataSheet/blockRate.dat";
    bool read = false;
    const std::string sheet = wholeFile(path, read);
    if (!read) return std::string(kName) + ": missing or unreadable";
    constexpr size_t kWeights = 6;
    const int64_t rowStart = sheet.size() >= 8 ? little32(sheet, 4) : -1;
    if (rowStart < 4 || uint64_t(rowStart) + 2 * kWeights > sheet.size())
        return std::string(kName) + ": no row of six dealing weights";
    int dealt = 0;
    for (size_t i = 0; i < kWeights; ++i) {
        const int weight = little16(sheet, size_t(rowStart) + 2 * i);
        if (weight < 0) return std::string(kName) + ": weight " + std::to_string(i) + " is negative";
        if (i < kWeights - 1) dealt += weight;
    }
    if (dealt == 0) return std::string(kName) + ": the dealing weights are all 0";
    return std::nullopt;
}

// The characters the fonts must draw: every line of every text table, as the game reads
// it (a carriage return dropped, the first 21 lines), and the numbers of the labels.
std::string textsToDraw(const std::filesystem::path& root) {
    std::string texts = "0123456789-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / "DataSheet" / "data", error)) {
        if (entry.path().extension() != ".data") continue;
        bool read = false;
        std::string table = wholeFile(entry.path(), read);
        table.erase(std::remove(table.begin(), table.end(), '\r'), table.end());
        size_t end = 0;
        for (int line = 0; line < 21 && end != std::string::npos; ++line) end = table.find('\n', end + 1);
        texts += table.substr(0, end);
    }
    return texts;
}

// Each font the labels use opens in FreeType and has a glyph for every character to draw.
std::optional<std::string> checkFonts(const std::filesystem::path& root) {
    const std::string texts = textsToDraw(root);
    for (const char* name : {"ZawgyiOne2008.ttf", "fonts/system.ttf"}) {
        char32_t missing = 0;
        if (ox::render::fontCovers((root / name).string(), texts, missing)) continue;
        if (missing == 0) return std::string(name) + ": missing or not a font";
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(missing));
        return std::string(name) + ": no glyph for " + code + ", which the texts need";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> findUnusableAsset(const std::string& assetsDir) {
    const std::filesystem::path root(assetsDir);
    if (auto problem = checkShapeTable(root / "BlockTable.txt")) return problem;
    if (auto problem = checkRateTable(root / "DataSheet" / "blockRate.dat")) return problem;
    for (const std::string& name : essentialPictures())
        if (!wholePng(root / name)) return name + ": missing or not a readable picture";
    return checkFonts(root);
}

}  // namespace launcher
