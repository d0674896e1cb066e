// Off-screen rendering of a node tree and saving it as a PNG.
#include <filesystem>

#include "EngineFixture.h"
#include "render/Rasterizer.h"

namespace {

using namespace ox;

// Puts a known two-colour scene on the director for each test; render() turns it into pixels and
// pixel() picks single ones out for comparison.
class RenderTargetTest : public oxtest::EngineTest {
  protected:
    // A scene whose left half is red over a blue clear colour.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        const Size visible = director()->getVisibleSize();
        scene_->addChild(LayerColor::create({255, 0, 0, 255}, visible.width / 2.f, visible.height));
        director()->setClearColor({0.f, 0.f, 1.f, 1.f});
    }
    // Uses a new target on each call, so no pixels carry over from an earlier one. Drawing goes
    // between begin() and end(), and the image is read only after end().
    Image render(int w, int h) {
        RenderTarget* target = RenderTarget::create(w, h);
        target->begin();
        target->drawNode(scene_);
        target->end();
        return target->image();
    }
    // Rows follow one another with four bytes per pixel: in a 90 wide image, x 10 and y 80 give
    // (80 * 90 + 10) * 4 = 28840. There is no bounds check, and the pointer is valid only while
    // the image lives.
    static const uint8_t* pixel(const Image& image, int x, int y) {
        return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    }
    Scene* scene_ = nullptr;
};

TEST_F(RenderTargetTest, DrawsTheSceneIntoItsPixels) {
    const Image image = render(90, 160);
    ASSERT_EQ(image.width, 90);
    ASSERT_EQ(image.height, 160);
    // Columns 10 and 80 lie well to either side of the middle, 45, so rounding at the colour edge
    // cannot matter.
    const uint8_t* left = pixel(image, 10, 80);
    const uint8_t* right = pixel(image, 80, 80);
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(right, right + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(render(90, 160).rgba, image.rgba) << "the same scene gives the same pixels";
}

TEST_F(RenderTargetTest, SavesAPngInTheWritableFolderThenReports) {
    RenderTarget* target = RenderTarget::create(45, 80);
    std::string reported;
    // Writes only when called, so an unchanged string shows that a failed save did not report.
    auto done = [&](RenderTarget*, const std::string& path) { reported = path; };
    EXPECT_FALSE(target->saveToFile("captured_image.png", true, done)) << "nothing rendered yet";
    EXPECT_EQ(reported, "");

    target->begin();
    target->drawNode(scene_);
    target->end();
    ASSERT_TRUE(target->saveToFile("captured_image.png", true, done));
    const std::string expected = FileUtils::getInstance()->getWritablePath() + "captured_image.png";
    // Read straight after saveToFile() returns, so the callback must have run by then.
    EXPECT_EQ(reported, expected);
    Image back;
    ASSERT_TRUE(render::decodePng(expected, back));
    EXPECT_EQ(back.rgba, target->image().rgba);

    const std::string absolute = scratch_.file("shot.png");
    EXPECT_TRUE(target->saveToFile(absolute, false, done));
    EXPECT_EQ(reported, absolute);
    EXPECT_FALSE(target->saveToFile("../escaped.png", true, done)) << "a relative name stays in the folder";
    EXPECT_FALSE(target->saveToFile(scratch_.file("no/such/folder/x.png"), true, done));
    // Still the path of the last successful save: neither refused save called back.
    EXPECT_EQ(reported, absolute);
}

// A link planted at the picture's name is replaced by the picture, never written through.
TEST_F(RenderTargetTest, ALinkAtThePicturesNameIsNotFollowed) {
    RenderTarget* target = RenderTarget::create(45, 80);
    target->begin();
    target->drawNode(scene_);
    target->end();
    const std::string outside = scratch_.file("outside.txt");
    scratch_.writeText("outside.txt", "not yours");
    const std::string picture = FileUtils::getInstance()->getWritablePath() + "captured_image.png";
    std::filesystem::create_symlink(outside, picture);

    ASSERT_TRUE(target->saveToFile("captured_image.png", true));
    EXPECT_EQ(scratch_.readText("outside.txt"), "not yours");
    // Decoding alone would also succeed through a link, so the link itself must be gone.
    EXPECT_FALSE(std::filesystem::is_symlink(picture));
    Image back;
    EXPECT_TRUE(render::decodePng(picture, back));
}

}  // namespace
