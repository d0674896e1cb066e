// The PNG writer at both efforts: pictures built to reach every part of the fast encoder
// (long and short runs, every byte value, many blocks, codes deeper than deflate allows)
// read back to the same pixels, and their files hold sound chunks and a zlib stream whose
// check value zlib itself accepts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "render/Rasterizer.h"

namespace {

using ox::Image;
using ox::render::PngEffort;

uint32_t bigEndian(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Walks the chunks of a PNG file, checking each one's CRC, and inflates its IDAT data with
// zlib (which checks the stream's Adler-32). Returns how many bytes the stream held, or a
// failure naming what is wrong.
testing::AssertionResult inflatedSize(const std::string& bytes, size_t expected) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return testing::AssertionFailure() << "no signature";
    std::string stream;
    bool ended = false;
    for (size_t at = 8; at < bytes.size();) {
        if (at + 12 > bytes.size()) return testing::AssertionFailure() << "a chunk cut short at " << at;
        const uint32_t size = bigEndian(bytes, at);
        if (at + 12 + size > bytes.size()) return testing::AssertionFailure() << "a chunk past the end";
        const std::string type = bytes.substr(at + 4, 4);
        const auto* body = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (uint32_t(crc32(0, body, uInt(4 + size))) != bigEndian(bytes, at + 8 + size))
            return testing::AssertionFailure() << "the CRC of " << type << " at " << at;
        if (type == "IDAT") stream += bytes.substr(at + 8, size);
        ended = type == "IEND";
        at += 12 + size;
    }
    if (!ended) return testing::AssertionFailure() << "no IEND at the end";
    std::vector<Bytef> rows(expected + 1);
    uLongf size = uLongf(rows.size());
    const int result =
        uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    if (result != Z_OK) return testing::AssertionFailure() << "zlib says " << result;
    if (size != expected) return testing::AssertionFailure() << size << " bytes inflated, not " << expected;
    return testing::AssertionSuccess();
}

// A picture whose Paeth-filtered rows are exactly residuals (width x height x 4 bytes, as
// a PNG with alpha filters them): each byte is its residual plus Paeth's prediction from
// the bytes already made, as a reader undoes the filter.
Image withResiduals(int width, int height, const std::vector<uint8_t>& residuals) {
    Image image{width, height, std::vector<uint8_t>(residuals.size())};
    const size_t stride = size_t(width) * 4;
    for (size_t i = 0; i < residuals.size(); ++i) {
        const int a = i % stride >= 4 ? image.rgba[i - 4] : 0;
        const int b = i >= stride ? image.rgba[i - stride] : 0;
        const int c = i % stride >= 4 && i >= stride ? image.rgba[i - stride - 4] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        image.rgba[i] = uint8_t(residuals[i] + predicted);
    }
    return image;
}

struct Picture {
    const char* name;
    Image image;
};

std::vector<Picture> pictures() {
    std::mt19937 random(23);
    const auto byte = [&] { return uint8_t(random() & 0xff); };
    std::vector<Picture> all;

    all.push_back({"one pixel", Image{1, 1, {10, 20, 30, 40}}});
    // Runs far longer than one match, in one colour and then in two halves.
    Image flat{1000, 3, {}};
    for (int i = 0; i < 3000; ++i) flat.rgba.insert(flat.rgba.end(), {200, 200, 200, 255});
    all.push_back({"flat rows longer than a match", flat});
    Image halves = flat;
    for (size_t i = halves.rgba.size() / 2; i < halves.rgba.size(); ++i) halves.rgba[i] = 7;
    all.push_back({"two flat halves", halves});
    // Every byte value, about one byte a symbol: many blocks of literals.
    Image noise{301, 197, std::vector<uint8_t>(size_t(301) * 197 * 4)};
    std::generate(noise.rgba.begin(), noise.rgba.end(), byte);
    all.push_back({"noise in many blocks", noise});
    // Colours repeated 1 to 300 times: every run length, those a match cannot take (1 and
    // 2, and what is left past 258) among them; odd widths leave a short tail to each row.
    for (int width : {17, 213}) {
        Image runs{width, 120, {}};
        while (runs.rgba.size() < size_t(width) * 120 * 4) {
            const uint8_t pixel[4] = {byte(), byte(), byte(), uint8_t(random() % 3 == 0 ? byte() : 255)};
            for (int n = int(random() % 300) + 1; n > 0; --n)
                runs.rgba.insert(runs.rgba.end(), pixel, pixel + 4);
        }
        runs.rgba.resize(size_t(width) * 120 * 4);
        all.push_back({width == 17 ? "runs, 17 wide" : "runs, 213 wide", runs});
    }
    // A smooth gradient, as a screen's background is.
    Image gradient{640, 360, {}};
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            gradient.rgba.insert(gradient.rgba.end(),
                                 {uint8_t(x * 255 / 639), uint8_t(y * 255 / 359), uint8_t((x + y) / 4), 255});
    all.push_back({"gradient", gradient});
    // Residuals of 21 values with Fibonacci counts, 1, 1, 2, ... 10946, again and again,
    // no value twice in a row (the commonest first wherever it may go): every block holds
    // them all, and an optimal code for them is 20 bits deep, past the 15 deflate allows.
    std::vector<uint32_t> left;
    for (uint32_t a = 1, b = 1; left.size() < 21; b = a + b, a = b - a) left.push_back(a);
    std::vector<uint8_t> cycle;
    for (int last = -1;;) {
        int pick = -1;
        for (int v = 0; v < int(left.size()); ++v)
            if (v != last && left[size_t(v)] > 0 && (pick < 0 || left[size_t(v)] > left[size_t(pick)]))
                pick = v;
        if (pick < 0) break;
        --left[size_t(pick)];
        cycle.push_back(uint8_t(pick * 11));
        last = pick;
    }
    std::vector<uint8_t> residuals(size_t(4096) * 18 * 4);
    for (size_t i = 0; i < residuals.size(); ++i) residuals[i] = cycle[i % cycle.size()];
    all.push_back({"codes deeper than 15 bits", withResiduals(4096, 18, residuals)});
    return all;
}

// Each way of writing: libpng's defaults, and the fast writer with its filter in AVX2
// (where the processor has it) and in the baseline's vectors.
struct Way {
    const char* name;
    PngEffort effort;
    ox::render::VectorWidth vectors;
};
constexpr Way kWays[] = {{"fast", PngEffort::Fast, ox::render::VectorWidth::Widest},
                         {"fast, baseline vectors", PngEffort::Fast, ox::render::VectorWidth::Baseline},
                         {"small", PngEffort::Small, ox::render::VectorWidth::Widest}};

TEST(PngWriter, EveryPictureReadsBackAsWritten) {
    oxtest::ScratchDir dir;
    const std::vector<Picture> all = pictures();
    for (const Way& way : kWays) {
        ox::render::useVectors(way.vectors);
        for (const bool withAlpha : {true, false}) {
            for (const Picture& picture : all) {
                SCOPED_TRACE(std::string(picture.name) +
                             (withAlpha ? ", with alpha, " : ", without alpha, ") + way.name);
                const Image& image = picture.image;
                const std::string path = dir.file("picture.png");
                ASSERT_TRUE(ox::render::encodePng(path, image, withAlpha, way.effort));
                const size_t rowBytes = 1 + size_t(image.width) * (withAlpha ? 4 : 3);
                EXPECT_TRUE(inflatedSize(dir.readText("picture.png"), rowBytes * size_t(image.height)));

                Image back;
                ASSERT_TRUE(ox::render::decodePng(path, back));
                ASSERT_EQ(back.width, image.width);
                ASSERT_EQ(back.height, image.height);
                std::vector<uint8_t> expected = image.rgba;
                if (!withAlpha)
                    for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
                EXPECT_TRUE(back.rgba == expected);
            }
        }
    }
    ox::render::useVectors(ox::render::VectorWidth::Widest);
}

}  // namespace
