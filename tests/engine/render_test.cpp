// The shared rasterizer: PNG files, text measuring, and known scenes of real nodes drawn
// headless, checked by the colour of chosen pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

#include "backend/headless/HeadlessBackend.h"
#include "ox/Director.h"
#include "ox/Node.h"
#include "ox/Sprite.h"
#include "render/Rasterizer.h"

namespace ox {
void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace ox

namespace {

using ox::Color4B;
using ox::Image;
namespace fs = std::filesystem;

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

Image pictureOf(int width, int height, const std::vector<Color4B>& pixels) {
    Image img;
    img.width = width;
    img.height = height;
    for (const Color4B& c : pixels) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
    return img;
}

Color4B pixelAt(const Image& img, int x, int row) {
    const uint8_t* p = &img.rgba[(size_t(row) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 2) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                      actual.a - expected.a};
    for (int v : d) {
        if (std::abs(v) > tolerance) {
            std::ostringstream os;
            ox::PrintTo(actual, &os);
            os << " is not ";
            ox::PrintTo(expected, &os);
            return testing::AssertionFailure() << os.str();
        }
    }
    return testing::AssertionSuccess();
}

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "render_test_XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    [[nodiscard]] std::string file(const std::string& name) const {
        return (fs::path(path_) / name).string();
    }

  private:
    std::string path_;
};

// [SECTION] PNG files

TEST(RenderPng, RoundTripKeepsAlphaAndRowOrder) {
    TempDir dir;
    const Image original =
        pictureOf(3, 2, {kRed, {0, 255, 0, 128}, {0, 0, 255, 0}, kWhite, {10, 20, 30, 1}, kBlack});
    ASSERT_TRUE(ox::render::encodePng(dir.file("a.png"), original, true));

    int w = 0, h = 0;
    ASSERT_TRUE(ox::render::measurePng(dir.file("a.png"), w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    Image back;
    ASSERT_TRUE(ox::render::decodePng(dir.file("a.png"), back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, original.rgba);
}

TEST(RenderPng, WithoutAlphaReadsBackOpaque) {
    TempDir dir;
    ASSERT_TRUE(
        ox::render::encodePng(dir.file("rgb.png"), pictureOf(2, 1, {{200, 100, 50, 0}, kBlue}), false));
    Image back;
    ASSERT_TRUE(ox::render::decodePng(dir.file("rgb.png"), back));
    EXPECT_EQ(pixelAt(back, 0, 0), (Color4B{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(back, 1, 0), kBlue);
}

TEST(RenderPng, UnreadableFilesAreRefused) {
    TempDir dir;
    ASSERT_TRUE(
        ox::render::encodePng(dir.file("good.png"), pictureOf(8, 8, std::vector<Color4B>(64, kRed)), true));
    std::ifstream in(dir.file("good.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir.file("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir.file("text.png")) << "not a picture";

    for (const char* name : {"missing.png", "text.png", "cut.png"}) {
        SCOPED_TRACE(name);
        Image img;
        EXPECT_FALSE(ox::render::decodePng(dir.file(name), img));
        EXPECT_TRUE(img.rgba.empty());
    }
    int w = 0, h = 0;
    EXPECT_FALSE(ox::render::measurePng(dir.file("text.png"), w, h));

    // An image whose pixels do not match its size is not written.
    Image bad = pictureOf(2, 2, {kRed});
    EXPECT_FALSE(ox::render::encodePng(dir.file("bad.png"), bad, true));
    EXPECT_FALSE(fs::exists(dir.file("bad.png")));
    EXPECT_FALSE(ox::render::encodePng(dir.file("no/such/folder/x.png"), pictureOf(1, 1, {kRed}), true));
}

// A PNG of a signature, a header claiming width x height and the end chunk: 57 bytes.
std::string headerOnlyPng(uint32_t width, uint32_t height) {
    auto chunk = [](const std::string& type, const std::string& data) {
        auto be32 = [](uint32_t v) {
            return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        };
        const std::string body = type + data;
        const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        return be32(uint32_t(data.size())) + body + be32(crc);
    };
    std::string ihdr;
    for (uint32_t v : {width, height})
        ihdr += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    ihdr += std::string{8, 6, 0, 0, 0};  // 8-bit RGBA, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

// Pictures beyond 4096 pixels a side, or whose file is too small to hold the rows its
// header claims, are refused from the header alone.
TEST(RenderPng, SizesBeyondTheCapOrTheFileAreRefused) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const auto encoded = [&](int w, int h) {
        const std::string path = dir.file("encoded.png");
        EXPECT_TRUE(
            ox::render::encodePng(path, pictureOf(w, h, std::vector<Color4B>(size_t(w) * h, kRed)), true));
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const Case cases[] = {
        {"a header of 16384 x 16384", headerOnlyPng(16384, 16384), false},
        {"a header of 4096 x 4096 in 57 bytes", headerOnlyPng(4096, 4096), false},
        {"a real picture 4097 wide", encoded(4097, 1), false},
        {"a real picture 4096 wide", encoded(4096, 2), true},
        {"a real picture 4097 high", encoded(1, 4097), false},
        {"a real picture 4096 high", encoded(2, 4096), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.png");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        int w = 0, h = 0;
        EXPECT_EQ(ox::render::measurePng(path, w, h), c.readable);
        Image img;
        EXPECT_EQ(ox::render::decodePng(path, img), c.readable);
        EXPECT_EQ(img.rgba.empty(), !c.readable);
    }
}

// [SECTION] Text

TEST(RenderText, MeasuresGrowWithTextAndSize) {
    const ox::Size small = ox::render::measureText(kFont, 20.f, "Score");
    const ox::Size big = ox::render::measureText(kFont, 40.f, "Score");
    const ox::Size longer = ox::render::measureText(kFont, 20.f, "Score 1000");
    EXPECT_GT(small.width, 0.f);
    EXPECT_GT(small.height, 0.f);
    EXPECT_NEAR(big.height, 2.f * small.height, 3.f);
    EXPECT_GT(longer.width, small.width);
}

TEST(RenderText, NothingToDrawMeasuresZero) {
    EXPECT_EQ(ox::render::measureText(kFont, 20.f, ""), ox::Size());
    EXPECT_EQ(ox::render::measureText("/no/such/font.ttf", 20.f, "Score"), ox::Size());
    EXPECT_EQ(ox::render::measureText(kFont, 0.f, "Score"), ox::Size());
}

// Bytes that are no UTF-8 character, cut sequences at the end included, each read as one
// U+FFFD and never past the text's end.
TEST(RenderText, MalformedUtf8ReadsAsReplacementCharacters) {
    const ox::Size one = ox::render::measureText(kFont, 20.f, "\xEF\xBF\xBD");  // U+FFFD itself
    ASSERT_GT(one.width, 0.f);
    const struct {
        const char* label;
        std::string text;
        int replacements;
    } cases[] = {
        {"stray continuation byte", "\x80", 1},     {"invalid lead bytes", "\xFF\xFE", 2},
        {"sequence cut at the end", "\xE2\x82", 2}, {"overlong form", "\xC0\xAF", 2},
        {"surrogate", "\xED\xA0\x80", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string expected;
        for (int i = 0; i < c.replacements; ++i) expected += "\xEF\xBF\xBD";
        EXPECT_EQ(ox::render::measureText(kFont, 20.f, c.text),
                  ox::render::measureText(kFont, 20.f, expected));
    }
}

// [SECTION] Scenes

// A scene of real nodes on the headless backend; the design area is drawn at 1:1 unless
// a test asks for another pixel size.
class RenderScene : public testing::Test {
  protected:
    static constexpr float kW = 100.f;
    static constexpr float kH = 160.f;

    void SetUp() override {
        ox::Director::reset();
        director_ = ox::Director::getInstance();
        director_->setBackend(&backend_);
        ox::GLView* view = ox::GLView::create("render test");
        view->setDesignResolutionSize(kW, kH, ox::ResolutionPolicy::FIXED_HEIGHT);
        director_->setOpenGLView(view);
        scene_ = ox::Scene::create();
        director_->runWithScene(scene_);
    }
    void TearDown() override { ox::Director::reset(); }

    // A picture file of width x height pixels given row by row from the top.
    std::string picture(const std::string& name, int width, int height, const std::vector<Color4B>& pixels) {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(ox::render::encodePng(path, pictureOf(width, height, pixels), true));
        return path;
    }
    ox::Sprite* sprite(const std::string& path, float x, float y) {
        ox::Sprite* s = ox::Sprite::create(path);
        s->setPosition(x, y);
        scene_->addChild(s);
        return s;
    }
    ox::LayerColor* block(const Color4B& color, float x, float y, float w, float h,
                          ox::Node* parent = nullptr) {
        ox::LayerColor* layer = ox::LayerColor::create(color, w, h);
        layer->setPosition(x, y);
        (parent ? parent : scene_)->addChild(layer);
        return layer;
    }
    Image render(int width = int(kW), int height = int(kH), ox::Color4F clear = {0.f, 0.f, 0.f, 1.f}) {
        ox::DrawList list;
        director_->buildDrawList(list);
        Image out;
        ox::render::rasterize(list, clear, {kW, kH}, width, height, out);
        return out;
    }
    // The pixel under a design point (y up).
    static Color4B at(const Image& img, float x, float y) {
        return pixelAt(img, int(x * float(img.width) / kW), int((kH - y) * float(img.height) / kH));
    }

    TempDir dir_;
    ox::HeadlessBackend backend_{ox::Size(kW, kH)};
    ox::Director* director_ = nullptr;
    ox::Scene* scene_ = nullptr;
};

TEST_F(RenderScene, TintMultipliesThePictureAndOpacityBlends) {
    const std::string grey = picture("grey.png", 4, 4, std::vector<Color4B>(16, {200, 200, 200, 255}));
    sprite(grey, 20, 20)->setColor({255, 128, 0});
    ox::Sprite* faded = sprite(grey, 60, 20);
    faded->setOpacity(128);
    const Image img = render();
    EXPECT_TRUE(near(at(img, 20, 20), {200, 100, 0, 255}));
    EXPECT_TRUE(near(at(img, 60, 20), {100, 100, 100, 255}));
    EXPECT_TRUE(near(at(img, 40, 20), kBlack));
}

TEST_F(RenderScene, HalfTransparentVeilOverABlock) {
    block(kBlue, 10, 10, 30, 30);
    block({255, 255, 255, 255}, 0, 0, kW, kH)->setOpacity(150);
    const Image img = render();
    // 150/255 of white over the block, and over the black clear colour beside it.
    EXPECT_TRUE(near(at(img, 25, 25), {150, 150, 255, 255}));
    EXPECT_TRUE(near(at(img, 70, 100), {150, 150, 150, 255}));
}

TEST_F(RenderScene, RotatedAndScaledSpriteInsideAParent) {
    // Left half red, right half green; turned a quarter clockwise and doubled, the red
    // half points up and the green half down.
    std::vector<Color4B> pixels;
    for (int row = 0; row < 4; ++row) pixels.insert(pixels.end(), {kRed, kRed, kGreen, kGreen});
    ox::Node* parent = ox::Node::create();
    parent->setPosition(30, 40);
    parent->setScale(2.f);
    scene_->addChild(parent);
    ox::Sprite* s = ox::Sprite::create(picture("halves.png", 4, 4, pixels));
    s->setPosition(10, 20);  // Scene point (50, 80)
    s->setRotation(90.f);
    parent->addChild(s);

    const Image img = render();
    EXPECT_TRUE(near(at(img, 50, 82), kRed));
    EXPECT_TRUE(near(at(img, 53, 82), kRed));
    EXPECT_TRUE(near(at(img, 50, 78), kGreen));
    EXPECT_TRUE(near(at(img, 47, 77), kGreen));
    // The 8 x 8 square spans 46..54 and 76..84.
    EXPECT_TRUE(near(at(img, 50, 86), kBlack));
    EXPECT_TRUE(near(at(img, 44, 80), kBlack));
}

TEST_F(RenderScene, FlipsMirrorThePicture) {
    // Two by two: red green / blue white (rows from the top), drawn twenty times larger.
    const std::string quad = picture("quad.png", 2, 2, {kRed, kGreen, kBlue, kWhite});
    struct Case {
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    ox::Sprite* s = sprite(quad, 50, 80);
    s->setScale(20.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        const Image img = render();
        // Pixel centres lie a fortieth of a texel off the texel centres: a little blending.
        EXPECT_TRUE(near(at(img, 40, 90), c.topLeft, 16));
        EXPECT_TRUE(near(at(img, 60, 90), c.topRight, 16));
        EXPECT_TRUE(near(at(img, 40, 70), c.bottomLeft, 16));
        EXPECT_TRUE(near(at(img, 60, 70), c.bottomRight, 16));
    }
}

TEST_F(RenderScene, PicturesKeepTheirTexelsAtOneToOne) {
    // A checker at 1:1 on whole pixels reproduces its texels exactly, with no blur.
    std::vector<Color4B> checker;
    for (int i = 0; i < 9; ++i) checker.push_back(i % 2 ? kBlack : kWhite);
    ox::Sprite* s = sprite(picture("checker.png", 3, 3, checker), 0, 0);
    s->setAnchorPoint({0.f, 0.f});
    s->setPosition(10, 150);  // Top left texel at pixel (10, 7)
    const Image img = render();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(pixelAt(img, 10 + col, 7 + row), checker[size_t(row * 3 + col)]) << col << ", " << row;
        }
    }
}

TEST_F(RenderScene, DesignAreaFillsEveryPixelSize) {
    block(kRed, 25, 40, 50, 80);
    for (const auto& [w, h] : {std::pair{100, 160}, std::pair{50, 80}, std::pair{250, 400}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const Image img = render(w, h);
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        EXPECT_TRUE(near(at(img, 26, 41), kRed));
        EXPECT_TRUE(near(at(img, 73, 118), kRed));
        EXPECT_TRUE(near(at(img, 22, 80), kBlack));
        EXPECT_TRUE(near(at(img, 50, 123), kBlack));
    }
}

TEST_F(RenderScene, LaterAndHigherZDrawOnTop) {
    ox::Node* holder = ox::Node::create();
    scene_->addChild(holder);
    ox::LayerColor* top = ox::LayerColor::create(kRed, 40, 40);
    holder->addChild(top, 1);
    holder->addChild(ox::LayerColor::create(kGreen, 40, 40), 0);
    ox::LayerColor* hidden = ox::LayerColor::create(kBlue, 40, 40);
    holder->addChild(hidden, 2);
    hidden->setVisible(false);
    // Equal z: the later one wins.
    block(kGreen, 50, 0, 40, 40);
    block(kBlue, 50, 0, 40, 40);

    const Image img = render();
    EXPECT_TRUE(near(at(img, 20, 20), kRed));
    EXPECT_TRUE(near(at(img, 70, 20), kBlue));
}

TEST_F(RenderScene, LabelIsDrawnWhereItsAnchorSays) {
    // A full-block glyph fills the middle of its box with the label's colour.
    struct Case {
        ox::Vec2 anchor;
        ox::Vec2 boxCentreOffset;  // In units of the box size, from the position
    };
    const Case cases[] = {
        {{0.f, 0.f}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.f, 0.f}}, {{1.f, 1.f}, {-0.5f, -0.5f}}};
    ox::Label* label = ox::Label::createWithTTF("\u2588", kFont, 30.f);
    ASSERT_NE(label, nullptr);
    label->setTextColor({0, 255, 0, 255});
    label->setPosition(50, 80);
    scene_->addChild(label);
    const ox::Size box = label->getContentSize();
    ASSERT_GT(box.width, 4.f);

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << ", " << c.anchor.y);
        label->setAnchorPoint(c.anchor);
        const Image img = render();
        const float cx = 50 + c.boxCentreOffset.x * box.width;
        const float cy = 80 + c.boxCentreOffset.y * box.height;
        EXPECT_TRUE(near(at(img, cx, cy), kGreen, 10));
        EXPECT_TRUE(near(at(img, cx - box.width, cy), kBlack));
        EXPECT_TRUE(near(at(img, cx + box.width, cy), kBlack));
    }
}

TEST_F(RenderScene, TransparentTargetKeepsStraightAlpha) {
    // Half-transparent red over a fully transparent clear colour stays full red at half alpha.
    block({255, 0, 0, 255}, 0, 0, 50, 50)->setOpacity(128);
    const std::string dot = picture("dot.png", 1, 1, {{0, 0, 255, 128}});
    sprite(dot, 75, 25)->setScale(10.f);
    const Image img = render(int(kW), int(kH), {0.f, 0.f, 0.f, 0.f});
    EXPECT_TRUE(near(at(img, 25, 25), {255, 0, 0, 128}));
    EXPECT_TRUE(near(at(img, 75, 25), {0, 0, 255, 128}));
    EXPECT_EQ(at(img, 25, 100), (Color4B{0, 0, 0, 0}));
}

TEST_F(RenderScene, ScaledPicturesMixTheirFourNearestTexels) {
    // Every pixel of a soft, scaled picture, upright and turned, plain and tinted, against
    // the textbook bilinear mix in premultiplied alpha over the clear colour.
    std::vector<Color4B> texels;
    for (int i = 0; i < 16; ++i)
        texels.push_back({uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t((i * 71) % 256),
                          uint8_t(i % 5 == 0 ? 90
                                  : i == 7   ? 0
                                             : 255)});
    const std::string soft = picture("mix.png", 4, 4, texels);
    struct Case {
        const char* label;
        float rotation;
        Color4B tint;
    };
    const Case cases[] = {
        {"upright", 0.f, kWhite},
        {"turned", 30.f, kWhite},
        {"upright, tinted and faded", 0.f, {255, 180, 60, 200}},
        {"turned, tinted and faded", -75.f, {120, 255, 200, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_->removeAllChildren();
        ox::Sprite* s = sprite(soft, 50, 80);
        s->setScale(7.f);
        s->setRotation(c.rotation);
        s->setColor({c.tint.r, c.tint.g, c.tint.b});
        s->setOpacity(c.tint.a);
        ox::DrawList list;
        director_->buildDrawList(list);
        ASSERT_EQ(list.commands().size(), 1u);
        const ox::DrawCommand& cmd = list.commands()[0];
        const ox::Affine toContent = cmd.toWorld.inverse();
        Image img;
        ox::render::rasterize(list, {0.f, 0.f, 0.f, 1.f}, {kW, kH}, int(kW), int(kH), img);

        int compared = 0;
        int wrong = 0;
        for (int row = 0; row < int(kH); ++row) {
            for (int x = 0; x < int(kW); ++x) {
                // The pixel's centre in texels (row 0 at the top); outside the picture it is clear.
                const ox::Vec2 content = toContent.apply({float(x) + 0.5f, kH - (float(row) + 0.5f)});
                const double u = content.x * 4.0 / cmd.size.width;
                const double v = (cmd.size.height - content.y) * 4.0 / cmd.size.height;
                if (u < 0.02 || u > 3.98 || v < 0.02 || v > 3.98) continue;  // Away from the rim
                const double fu = std::clamp(u - 0.5, 0.0, 3.0);
                const double fv = std::clamp(v - 0.5, 0.0, 3.0);
                const int iu = std::min(int(fu), 2);
                const int iv = std::min(int(fv), 2);
                const double wu = fu - iu;
                const double wv = fv - iv;
                double sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Color4B& t = texels[size_t((iv + k / 2) * 4 + iu + k % 2)];
                    const double w = (k % 2 ? wu : 1 - wu) * (k / 2 ? wv : 1 - wv) * t.a / 255.0;
                    sum[0] += w * t.r;
                    sum[1] += w * t.g;
                    sum[2] += w * t.b;
                    sum[3] += w;
                }
                const Color4B want{uint8_t(std::lround(sum[0] * c.tint.r / 255.0 * c.tint.a / 255.0)),
                                   uint8_t(std::lround(sum[1] * c.tint.g / 255.0 * c.tint.a / 255.0)),
                                   uint8_t(std::lround(sum[2] * c.tint.b / 255.0 * c.tint.a / 255.0)), 255};
                ++compared;
                const testing::AssertionResult close = near(pixelAt(img, x, row), want);
                if (!close && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << row << ": " << close.message();
            }
        }
        EXPECT_GT(compared, 600);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RenderScene, AKeptBackgroundDrawsAsAFreshOneAndFollowsItsChanges) {
    // A large background with soft corners is kept drawn over the clear colour after a
    // frame or two; kept or not, and after its tint, the clear colour or the size change,
    // each frame is the one drawn afresh.
    std::vector<Color4B> pixels(64, {30, 90, 160, 255});
    pixels[0] = pixels[7] = pixels[56] = pixels[63] = {200, 40, 40, 80};
    ox::Sprite* background = sprite(picture("bg.png", 8, 8, pixels), kW / 2, kH / 2);
    background->setScale(kW / 8.f, kH / 8.f);
    sprite(picture("dot.png", 1, 1, {kGreen}), 30, 30)->setScale(9.f);
    const Image first = render(300, 480);
    const Image second = render(300, 480);
    const Image third = render(300, 480);
    EXPECT_TRUE(second.rgba == first.rgba);
    EXPECT_TRUE(third.rgba == first.rgba);
    EXPECT_TRUE(near(at(third, 30, 30), kGreen));

    const auto drawnAfresh = [&](int w, int h, ox::Color4F clear) {
        const Image fresh = render(w, h, clear);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(render(w, h, clear).rgba == fresh.rgba) << "frame " << i;
        return fresh;
    };
    background->setColor({255, 128, 128});
    const Image tinted = drawnAfresh(300, 480, {0.f, 0.f, 0.f, 1.f});
    EXPECT_FALSE(tinted.rgba == first.rgba);
    const Image cleared = drawnAfresh(300, 480, {0.f, 0.f, 1.f, 1.f});
    EXPECT_FALSE(cleared.rgba == tinted.rgba) << "the soft corners show the clear colour";
    drawnAfresh(310, 496, {0.f, 0.f, 1.f, 1.f});

    // A region redrawn over a kept background is the whole frame's.
    ox::DrawList list;
    director_->buildDrawList(list);
    Image part = cleared;
    std::fill(part.rgba.begin(), part.rgba.end(), uint8_t(7));
    ox::render::rasterizeRegion(list, {0.f, 0.f, 1.f, 1.f}, {kW, kH}, part, 0, 0, 300, 480);
    EXPECT_TRUE(part.rgba == cleared.rgba);
}

TEST_F(RenderScene, UprightPicturesInOneColumnDrawAsEachDrawsAlone) {
    // Pictures sampled at the same columns one after another (a board's column of squares),
    // of one texture and of two, soft-cornered and scaled up: each is drawn as it is alone.
    std::vector<Color4B> first;
    std::vector<Color4B> second;
    for (int i = 0; i < 25; ++i) {
        first.push_back({uint8_t(i * 10), 90, uint8_t(250 - i * 9), uint8_t(i == 0 || i == 24 ? 100 : 255)});
        second.push_back({40, uint8_t(i * 10), 200, uint8_t(i == 4 ? 60 : 255)});
    }
    const std::string a = picture("first.png", 5, 5, first);
    const std::string b = picture("second.png", 5, 5, second);
    const struct {
        const std::string& path;
        float x, y;
    } column[] = {{a, 50.4f, 20}, {a, 50.4f, 55.3f}, {b, 50.4f, 90.6f}, {b, 61.1f, 125.9f}};
    std::vector<Image> alone;
    for (const auto& c : column) {
        scene_->removeAllChildren();
        sprite(c.path, c.x, c.y)->setScale(6.7f);
        alone.push_back(render(150, 240));
    }
    scene_->removeAllChildren();
    for (const auto& c : column) sprite(c.path, c.x, c.y)->setScale(6.7f);
    const Image all = render(150, 240);
    for (size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        // The rows of pixels this picture covers (a third of a design point either side spare).
        const int top = int((kH - column[i].y - 17.f) * 1.5f);
        const int bottom = int((kH - column[i].y + 17.f) * 1.5f);
        int differ = 0;
        for (int row = std::max(top, 0); row < std::min(bottom, 240); ++row)
            for (int x = 0; x < 150; ++x) differ += pixelAt(all, x, row) == pixelAt(alone[i], x, row) ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(RenderScene, TurnedPicturesUnderAnOpaqueTurnedOneShowOnlyWhereItLetsThemThrough) {
    // A turned picture with a see-through rim and an opaque inside, over two turned ones:
    // every pixel is the top one composited over what the lower ones draw without it, so
    // the lower pictures are missing only where the top one's texels are all opaque.
    std::vector<Color4B> rim(64, {20, 220, 40, 255});
    for (int i = 0; i < 64; ++i)
        if (i % 8 < 2 || i % 8 > 5 || i / 8 < 1 || i / 8 > 6)
            rim[size_t(i)] = {20, 220, 40, uint8_t(i % 3 ? 0 : 120)};
    const std::string top = picture("rim.png", 8, 8, rim);
    const std::string under = picture("under.png", 2, 2, {kRed, kBlue, kWhite, kRed});
    struct Case {
        const char* label;
        float rotation;
        bool flip;
    };
    const Case cases[] = {
        {"a little turned", 12.f, false}, {"a right angle", 90.f, false}, {"mirrored", -140.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_->removeAllChildren();
        for (float angle : {25.f, -60.f}) {
            ox::Sprite* s = sprite(under, 50 + angle / 5, 80);
            s->setScale(30.f);
            s->setRotation(angle);
        }
        const Image lower = render(150, 240);
        ox::Sprite* cover = sprite(top, 45, 75);
        cover->setScale(9.f, 7.f);
        cover->setRotation(c.rotation);
        cover->setFlippedX(c.flip);
        const Image all = render(150, 240);
        for (ox::Node* child : scene_->getChildren())
            if (child != cover) child->setVisible(false);
        const Image alone = render(150, 240, {0.f, 0.f, 0.f, 0.f});  // Straight alpha
        int wrong = 0;
        int hidden = 0;
        for (int row = 0; row < 240; ++row) {
            for (int x = 0; x < 150; ++x) {
                const Color4B t = pixelAt(alone, x, row);
                const Color4B u = pixelAt(lower, x, row);
                hidden += t.a == 255 ? 1 : 0;
                const auto over = [&](uint8_t a, uint8_t b) {
                    return uint8_t(std::lround((a * t.a + b * (255 - t.a)) / 255.0));
                };
                const testing::AssertionResult close =
                    near(pixelAt(all, x, row), {over(t.r, u.r), over(t.g, u.g), over(t.b, u.b), 255});
                if (!close && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << row << ": " << close.message();
            }
        }
        EXPECT_GT(hidden, 1000);
        EXPECT_EQ(wrong, 0);

        // A region that cuts through the top picture is redrawn as the whole frame draws it.
        for (ox::Node* child : scene_->getChildren()) child->setVisible(true);
        ox::DrawList list;
        director_->buildDrawList(list);
        Image part = all;
        std::fill(part.rgba.begin(), part.rgba.end(), uint8_t(7));
        ox::render::rasterizeRegion(list, {0.f, 0.f, 0.f, 1.f}, {kW, kH}, part, 60, 90, 110, 150);
        int differ = 0;
        for (int row = 90; row < 150; ++row)
            for (int x = 60; x < 110; ++x) differ += pixelAt(part, x, row) == pixelAt(all, x, row) ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
}

// [SECTION] Vector widths

// Pictures of varied texels (every channel differs from its neighbours), so that a texel,
// a channel or a weight taken from the wrong place shows in the mix.
std::vector<Color4B> variedTexels(int width, int height, int seeThroughBorder, bool holes) {
    std::vector<Color4B> texels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(width * 83492791);
            uint8_t alpha = 255;
            if (std::min({x, y, width - 1 - x, height - 1 - y}) < seeThroughBorder)
                alpha = uint8_t(h % 3 ? 0 : 140);
            if (holes && (x * 7 + y * 3) % 23 == 0) alpha = uint8_t(h % 200);
            texels.push_back({uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), alpha});
        }
    }
    return texels;
}

// The same scenes drawn with the widest vector instructions and with the baseline: whole
// frames at several sizes (twice each, the second from the kept background) and regions
// of them, byte for byte. The scene has every kind of draw: a soft-cornered background,
// upright pictures scaled up and down (opaque, see-through in places, tinted, faded, in
// columns of one texture), turned ones over each other (opaque inside a see-through rim,
// tinted, with holes), a label, a veil and what lies over it.
TEST_F(RenderScene, WideAndBaselineVectorsDrawTheSameBytes) {
    ox::render::useVectors(ox::render::VectorWidth::Widest);
    if (!ox::render::drawsWithAvx2()) GTEST_SKIP() << "this processor has no wider vectors than the baseline";
    const std::string background = picture("bg.png", 32, 32, variedTexels(32, 32, 1, false));
    const std::string opaque = picture("opaque.png", 12, 12, variedTexels(12, 12, 0, false));
    const std::string rim = picture("rim.png", 16, 16, variedTexels(16, 16, 2, false));
    const std::string holes = picture("holes.png", 9, 13, variedTexels(9, 13, 1, true));
    ox::Sprite* bg = sprite(background, kW / 2, kH / 2);
    bg->setScale(kW / 32.f, kH / 32.f);
    for (int i = 0; i < 24; ++i) {
        const std::string& path = i % 3 == 2 ? holes : i % 3 == 1 ? rim : opaque;
        ox::Sprite* s = sprite(path, 8.3f + 17.1f * float(i % 6), 12.7f + 15.9f * float(i / 6));
        s->setScale(i % 4 == 3 ? 0.7f : 1.37f);
        if (i % 5 == 1) s->setColor({250, 170, 90});
        if (i % 7 == 2) s->setOpacity(170);
    }
    for (int i = 0; i < 14; ++i) {
        const std::string& path = i % 4 == 3 ? holes : i % 4 == 2 ? opaque : rim;
        ox::Sprite* s = sprite(path, 10.f + 6.1f * float(i), 100.f + float(i % 3) * 5.3f);
        s->setScale(2.1f - 0.09f * float(i));
        s->setRotation(float(i) * 23.f - 40.f);
        if (i == 5) s->setColor({120, 255, 200});
        if (i == 9) s->setOpacity(200);
    }
    ox::Label* label = ox::Label::createWithTTF("Score 9", kFont, 15.f);
    label->setPosition(50, 140);
    scene_->addChild(label);
    block({255, 255, 255, 255}, 0, 0, kW, kH)->setOpacity(150);
    ox::Sprite* over = sprite(rim, 70, 40);
    over->setScale(2.5f);
    over->setRotation(33.f);
    block({20, 40, 200, 255}, 30, 60, 20, 30)->setOpacity(90);

    ox::DrawList list;
    director_->buildDrawList(list);
    struct Size {
        int w, h;
        ox::Color4F clear;
    };
    const auto draw = [&](ox::render::VectorWidth width, const Size& size) {
        const auto [w, h, clear] = size;
        ox::render::useVectors(width);
        std::vector<Image> frames(2);
        for (Image& frame : frames) ox::render::rasterize(list, clear, {kW, kH}, w, h, frame);
        const int regions[][4] = {{0, 0, w, h}, {w / 7, h / 5, w / 2 + 3, h / 3 + 1}, {w / 3, h / 2, w, h}};
        for (const auto& r : regions) {
            frames.push_back(frames[0]);
            std::fill(frames.back().rgba.begin(), frames.back().rgba.end(), uint8_t(9));
            ox::render::rasterizeRegion(list, clear, {kW, kH}, frames.back(), r[0], r[1], r[2], r[3]);
        }
        return frames;
    };
    // The see-through clear colour leaves see-through pixels at the background's rim.
    const Size sizes[] = {{300, 480, {0.1f, 0.2f, 0.3f, 1.f}},
                          {333, 517, {0.f, 0.f, 0.f, 0.f}},
                          {1080, 1920, {0.1f, 0.2f, 0.3f, 1.f}}};
    for (const Size& size : sizes) {
        const int w = size.w;
        SCOPED_TRACE(testing::Message() << w << " x " << size.h);
        const std::vector<Image> wide = draw(ox::render::VectorWidth::Widest, size);
        const std::vector<Image> baseline = draw(ox::render::VectorWidth::Baseline, size);
        for (size_t f = 0; f < wide.size(); ++f) {
            size_t differ = 0;
            size_t first = 0;
            for (size_t i = 0; i < wide[f].rgba.size(); ++i) {
                if (wide[f].rgba[i] == baseline[f].rgba[i]) continue;
                if (differ++ == 0) first = i / 4;
            }
            EXPECT_EQ(differ, 0u) << "frame " << f << ", first at pixel " << first % size_t(w) << ", "
                                  << first / size_t(w);
        }
    }
    ox::render::useVectors(ox::render::VectorWidth::Widest);
}

// [SECTION] Draw commands that cannot be drawn

TEST_F(RenderScene, ARegionIsRedrawnAsTheWholeFrameDrawsItAndNothingElseChanges) {
    // A turned, tinted picture with soft edges, a label and a veil: every drawing path.
    std::vector<Color4B> pixels;
    for (int i = 0; i < 16; ++i) pixels.push_back({uint8_t(i * 16), 80, 200, uint8_t(i % 3 ? 255 : 90)});
    ox::Sprite* turned = sprite(picture("soft.png", 4, 4, pixels), 50, 60);
    turned->setScale(6.f);
    turned->setRotation(30.f);
    turned->setColor({255, 200, 100});
    ox::Label* label = ox::Label::createWithTTF("Ab", kFont, 20.f);
    label->setPosition(40, 120);
    scene_->addChild(label);
    block({255, 255, 255, 255}, 0, 0, kW, kH)->setOpacity(60);
    const Image whole = render(150, 240);

    // Over a frame of another colour, only the region is redrawn, exactly as the whole.
    ox::DrawList list;
    director_->buildDrawList(list);
    Image part;
    part.width = 150;
    part.height = 240;
    part.rgba.assign(size_t(150) * 240 * 4, 7);
    ox::render::rasterizeRegion(list, {0.f, 0.f, 0.f, 1.f}, {kW, kH}, part, 40, 30, 110, 200);
    size_t inside = 0, outside = 0;
    for (int row = 0; row < 240; ++row) {
        for (int x = 0; x < 150; ++x) {
            const bool in = x >= 40 && x < 110 && row >= 30 && row < 200;
            const Color4B got = pixelAt(part, x, row);
            if (in)
                inside += got == pixelAt(whole, x, row) ? 0 : 1;
            else
                outside += got == Color4B(7, 7, 7, 7) ? 0 : 1;
        }
    }
    EXPECT_EQ(inside, 0u) << "pixels in the region that differ from the whole frame";
    EXPECT_EQ(outside, 0u) << "pixels outside the region that changed";
}

TEST_F(RenderScene, APictureFadingInPlaceDrawsEachFrameAsAFreshDrawDoes) {
    // A soft-edged picture, scaled and tinted, fades over a block where it stands, then
    // changes its tint, moves, has the block under it change and is drawn at another size:
    // every frame, drawn whole or as a region of it again and again, is the frame that a
    // thread drawing nothing before (nothing kept) makes.
    std::vector<Color4B> pixels;
    for (int i = 0; i < 36; ++i) {
        const int x = i % 6, y = i / 6;
        const bool rim = x == 0 || x == 5 || y == 0 || y == 5;
        pixels.push_back(
            {uint8_t(40 * x), uint8_t(200 - 30 * y), 120, uint8_t(rim ? (i % 2 ? 0 : 70) : 255)});
    }
    ox::LayerColor* under = block({30, 60, 200, 255}, 20, 40, 60, 80);
    ox::Sprite* guide = sprite(picture("guide.png", 6, 6, pixels), 50, 70);
    guide->setScale(7.3f);
    const ox::Color4F clear{1.f, 1.f, 1.f, 1.f};
    const auto fresh = [&](const ox::DrawList& list, int w, int h) {
        Image out;
        std::thread([&] { ox::render::rasterize(list, clear, {kW, kH}, w, h, out); }).join();
        return out;
    };
    constexpr Color4B kWarm{255, 220, 180, 255};
    constexpr Color4B kCool{200, 90, 255, 255};
    constexpr Color4B kBlock{30, 60, 200, 255};
    const struct {
        uint8_t opacity;
        Color4B tint;
        float x;
        Color4B below;
        int width, height;
    } frames[] = {{90, kWarm, 50, kBlock, 150, 240},    {200, kWarm, 50, kBlock, 150, 240},
                  {90, kWarm, 50, kBlock, 150, 240},    {30, kWarm, 50, kBlock, 150, 240},
                  {255, kWhite, 50, kBlock, 150, 240},  {140, kWhite, 50, kBlock, 150, 240},
                  {140, kCool, 50, kBlock, 150, 240},   {140, kCool, 52.5f, kBlock, 150, 240},
                  {60, kCool, 52.5f, kBlock, 150, 240}, {60, kCool, 52.5f, kGreen, 150, 240},
                  {90, kCool, 52.5f, kGreen, 200, 320}};
    // The frames drawn whole, then as a region over part of the picture and the block (the
    // rest of the frame as it was), each three times, as a window draws them one after another.
    for (const bool whole : {true, false}) {
        for (size_t i = 0; i < std::size(frames); ++i) {
            SCOPED_TRACE(testing::Message() << (whole ? "whole frame " : "region of frame ") << i);
            const auto& f = frames[i];
            guide->setOpacity(f.opacity);
            guide->setColor({f.tint.r, f.tint.g, f.tint.b});
            guide->setPositionX(f.x);
            under->setColor({f.below.r, f.below.g, f.below.b});
            ox::DrawList list;
            director_->buildDrawList(list);
            const Image expected = fresh(list, f.width, f.height);
            for (int again = 0; again < 4; ++again) {
                SCOPED_TRACE(again);
                Image drawn = expected;
                std::fill(drawn.rgba.begin(), drawn.rgba.end(), uint8_t(7));
                if (whole) {
                    ox::render::rasterize(list, clear, {kW, kH}, f.width, f.height, drawn);
                    EXPECT_TRUE(drawn.rgba == expected.rgba);
                    continue;
                }
                ox::render::rasterizeRegion(list, clear, {kW, kH}, drawn, 30, 70, 95, 130);
                int differ = 0;
                for (int row = 70; row < 130; ++row)
                    for (int x = 30; x < 95; ++x)
                        differ += pixelAt(drawn, x, row) == pixelAt(expected, x, row) ? 0 : 1;
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

TEST_F(RenderScene, StillPicturesDrawEachFrameAsAFreshDrawDoes) {
    // Upright pictures (scaled up and down, mirrored) and turned ones over each other
    // (opaque, inside a see-through rim, with holes, mirrored) stand still for frames, then
    // one moves, one turns, one is tinted, one is mirrored, an upright one moves, and the
    // frame is drawn at another size: every frame, drawn again and again
    // whole or as a region, is the frame that a thread drawing nothing before makes. (Frames
    // large enough that a small region's kept layer does not serve them.)
    const std::string opaque = picture("opaque.png", 12, 12, variedTexels(12, 12, 0, false));
    const std::string rim = picture("rim.png", 16, 16, variedTexels(16, 16, 2, false));
    const std::string holes = picture("holes.png", 9, 13, variedTexels(9, 13, 1, true));
    std::vector<ox::Sprite*> turned;
    for (int i = 0; i < 6; ++i) {
        ox::Sprite* s = sprite(i % 3 == 0 ? opaque : i % 3 == 1 ? rim : holes, 25.f + 9.3f * float(i), 80.f);
        s->setScale(3.1f - 0.2f * float(i));
        s->setRotation(float(i) * 31.f + 7.f);
        s->setFlippedY(i == 4);
        turned.push_back(s);
    }
    std::vector<ox::Sprite*> upright;
    for (int i = 0; i < 3; ++i) {
        ox::Sprite* s = sprite(i == 1 ? rim : i == 2 ? holes : opaque, 20.f + 30.f * float(i), 120.f);
        s->setScale(i == 1 ? 0.7f : 2.3f);
        s->setFlippedX(i == 2);
        upright.push_back(s);
    }
    const ox::Color4F clear{0.2f, 0.1f, 0.f, 1.f};
    const auto fresh = [&](const ox::DrawList& list, int w, int h) {
        Image out;
        std::thread([&] { ox::render::rasterize(list, clear, {kW, kH}, w, h, out); }).join();
        return out;
    };
    const struct {
        const char* label;
        std::function<void()> change;
        int width, height;
    } frames[] = {
        {"still", [] {}, 300, 480},
        {"one moved", [&] { turned[2]->setPositionX(turned[2]->getPositionX() + 0.37f); }, 300, 480},
        {"one turned", [&] { turned[4]->setRotation(150.f); }, 300, 480},
        {"one tinted",
         [&] {
             turned[1]->setColor({200, 255, 120});
         },
         300, 480},
        {"one mirrored", [&] { turned[3]->setFlippedX(true); }, 300, 480},
        {"an upright one moved", [&] { upright[0]->setPositionY(118.6f); }, 300, 480},
        {"another size", [] {}, 400, 640},
        {"the first size again", [] {}, 300, 480},
    };
    for (const bool whole : {true, false}) {
        for (const auto& f : frames) {
            SCOPED_TRACE(testing::Message() << (whole ? "whole frame, " : "region, ") << f.label);
            f.change();
            ox::DrawList list;
            director_->buildDrawList(list);
            const Image expected = fresh(list, f.width, f.height);
            for (int again = 0; again < 3; ++again) {
                SCOPED_TRACE(again);
                Image drawn = expected;
                std::fill(drawn.rgba.begin(), drawn.rgba.end(), uint8_t(7));
                if (whole) {
                    ox::render::rasterize(list, clear, {kW, kH}, f.width, f.height, drawn);
                    EXPECT_TRUE(drawn.rgba == expected.rgba);
                    continue;
                }
                ox::render::rasterizeRegion(list, clear, {kW, kH}, drawn, 40, 120, 240, 380);
                int differ = 0;
                for (int row = 120; row < 380; ++row)
                    for (int x = 40; x < 240; ++x)
                        differ += pixelAt(drawn, x, row) == pixelAt(expected, x, row) ? 0 : 1;
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

TEST_F(RenderScene, DegenerateCommandsLeaveTheClearColour) {
    ox::Texture2D* texture =
        director_->getTextureCache()->addImage(picture("red.png", 2, 2, std::vector<Color4B>(4, kRed)));
    ASSERT_NE(texture, nullptr);
    ox::DrawCommand base;
    base.size = {10, 10};
    std::vector<ox::DrawCommand> commands(8, base);
    commands[0].texture = nullptr;  // A picture without a texture
    commands[1].texture = texture;  // Squashed to a line
    commands[1].toWorld.a = 0.f;
    commands[2].texture = texture;  // Not a number
    commands[2].toWorld.tx = std::nanf("");
    commands[3].texture = texture;  // Far outside
    commands[3].toWorld.ty = 1e30f;
    commands[4].texture = texture;  // Turned and blown up past any size
    commands[4].toWorld.b = 3e38f;
    commands[4].toWorld.c = -3e38f;
    commands[5].kind = ox::DrawCommand::Kind::Solid;  // No size
    commands[5].size = {};
    commands[6].kind = ox::DrawCommand::Kind::Solid;  // Entirely outside
    commands[6].toWorld.tx = -500.f;
    commands[7].kind = ox::DrawCommand::Kind::Text;  // A font that cannot be read
    commands[7].text = "x";
    commands[7].fontFile = "/no/such/font.ttf";
    commands[7].fontSize = 10.f;
    ox::DrawList list;
    for (ox::DrawCommand& cmd : commands) list.add(cmd);

    Image out;
    ox::render::rasterize(list, {0.f, 0.f, 1.f, 1.f}, {20, 20}, 20, 20, out);
    ASSERT_EQ(out.rgba.size(), 20u * 20u * 4u);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(pixelAt(out, i % 20, i / 20), kBlue) << "pixel " << i;

    ox::render::rasterize(list, {0.f, 0.f, 1.f, 1.f}, {20, 20}, 0, 20, out);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.rgba.empty());
}

}  // namespace
