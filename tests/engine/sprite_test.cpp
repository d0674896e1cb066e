// Pictures: sprites and the texture cache, solid layers, labels and their fonts.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;
namespace fs = std::filesystem;

// Checks which texture, size, font and draw command sprites, solid layers and labels end up with.
// The fixture writes small pictures into a scratch folder, and the tests ask for them by relative
// name through the sprites or straight through the director's texture cache. Both ways lead to the
// same texture objects, so pointers can be compared. Drawing is checked by visiting a node tree
// into a list of commands, and text by comparing a label with what the backend measures. The font
// named here must exist on the machine, because the label test copies it.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SpriteTest : public oxtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Unequal sides show up a swapped width and height, and three different colour values show
        // up a swapped channel order in the pixel test.
        ASSERT_TRUE(oxtest::writePng(scratch_.file("Block/B1.png"), 30, 20, {10, 20, 30, 255}));
        ASSERT_TRUE(oxtest::writePng(scratch_.file("wide.png"), 64, 8));
        std::ofstream(scratch_.file("broken.png")) << "not a picture";
    }
};

TEST_F(SpriteTest, ContentSizeIsThePictureSizeAndFollowsTheTexture) {
    Sprite* sprite = Sprite::create("Block/B1.png");
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30.f, 20.f));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setTexture("wide.png");
    EXPECT_EQ(sprite->getContentSize(), Size(64.f, 8.f));
    EXPECT_EQ(sprite->getTexture(), director()->getTextureCache()->addImage("wide.png"))
        << "one texture per file";
    // A failed change does not keep the old picture: the texture becomes null and the size falls
    // from 64 x 8 to zero.
    sprite->setTexture("missing.png");
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size());
}

TEST_F(SpriteTest, ANameFoundBeforeFollowsAChangeOfSearchPaths) {
    // The cache remembers names; a new search path can make a name mean another file.
    ASSERT_TRUE(oxtest::writePng(scratch_.file("ko/wide.png"), 16, 4));
    TextureCache* cache = director()->getTextureCache();
    Texture2D* base = cache->addImage("wide.png");
    ASSERT_NE(base, nullptr);
    // Asking twice makes sure the name is already remembered before the search paths change.
    EXPECT_EQ(cache->addImage("wide.png"), base);
    // From here the same name resolves to ko/wide.png, whose 16 x 4 size tells it apart from the
    // 64 x 8 base picture.
    FileUtils::getInstance()->setSearchPaths({"ko"});
    Texture2D* localised = cache->addImage("wide.png");
    ASSERT_NE(localised, nullptr);
    EXPECT_EQ(localised->getContentSize(), Size(16.f, 4.f));
    FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(cache->addImage("wide.png"), base) << "the first file's texture is kept";
}

TEST_F(SpriteTest, UnloadablePicturesGiveEmptySpritesOrAFailedInitAndOneWarningEach) {
    std::vector<std::string> warnings;
    // The handler holds a reference to the local vector, so it has to be taken off again before
    // the vector goes away.
    setWarningHandler([&warnings](const std::string& line) { warnings.push_back(line); });
    // create returns a sprite even when the picture fails, so initWithFile is called directly on
    // this subclass to see its false result.
    struct Probe : Sprite {};
    // Each name is asked for six times: by create, initWithFile and setTexture in each of two
    // rounds.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"missing.png", "broken.png", ""}) {
            SCOPED_TRACE(name);
            Sprite* empty = Sprite::create(name);
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->getTexture(), nullptr);
            EXPECT_EQ(empty->getContentSize(), Size());
            RefPtr<Probe> probe = oxtest::adoptNew<Probe>();
            EXPECT_FALSE(probe->initWithFile(name));
            empty->setTexture(name);
        }
    }
    // A picture whose header reads but whose pixels do not: it measures, and draws nothing
    const std::string cut = scratch_.file("cut.png");
    ASSERT_TRUE(oxtest::writePng(cut, 16, 16));
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 60 bytes keep the width and
    // height but lose the rest of the picture.
    fs::resize_file(cut, 60);
    Texture2D* texture = director()->getTextureCache()->addImage("cut.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->pixels().empty());
    // The second request must fail as quietly as it can: the count below allows cut.png a single
    // warning.
    EXPECT_TRUE(texture->pixels().empty());
    Sprite::create("Block/B1.png");
    setWarningHandler(nullptr);

    // Three names from the loop and cut.png make four; the good picture loaded last adds none.
    ASSERT_EQ(warnings.size(), 4u) << "one line per name, however often it is asked for";
    EXPECT_NE(warnings[0].find("missing.png not found"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("broken.png cannot be read"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[3].find("cut.png cannot be read"), std::string::npos) << warnings[3];
}

TEST_F(SpriteTest, PixelsAreLoadedWhenAsked) {
    Texture2D* texture = director()->getTextureCache()->addImage("Block/B1.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPath(), "Block/B1.png");
    EXPECT_EQ(texture->getFullPath(), scratch_.file("Block/B1.png"));
    const std::vector<uint8_t>& pixels = texture->pixels();
    // Four bytes per pixel, so 30 x 20 gives 2400, in the order red, green, blue, alpha.
    ASSERT_EQ(pixels.size(), 30u * 20u * 4u);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[1], 20);
    EXPECT_EQ(pixels[2], 30);
    EXPECT_EQ(pixels[3], 255);
}

TEST_F(SpriteTest, DrawCommandsCarryPictureColourAndFlip) {
    Sprite* sprite = Sprite::create("Block/B1.png");
    sprite->setColor({150, 150, 150});
    sprite->setOpacity(51);
    sprite->setFlippedX(true);
    LayerColor* solid = LayerColor::create({254, 253, 252, 128}, 10000.f, 10000.f);
    Sprite* empty = Sprite::create("missing.png");
    RefPtr<Node> root = Node::create();
    root->addChild(sprite);
    // The order -2 puts the layer before the sprite although it was added later, so it is the
    // first command.
    root->addChild(solid, -2);
    root->addChild(empty);

    DrawList list;
    root->visit(list, Affine(), 1.f);
    ASSERT_EQ(list.commands().size(), 2u) << "an empty sprite draws nothing";
    const DrawCommand& back = list.commands()[0];
    EXPECT_EQ(back.kind, DrawCommand::Kind::Solid);
    EXPECT_EQ(back.color, Color4B(254, 253, 252, 128));
    EXPECT_EQ(back.size, Size(10000.f, 10000.f));
    const DrawCommand& picture = list.commands()[1];
    EXPECT_EQ(picture.kind, DrawCommand::Kind::Picture);
    EXPECT_EQ(picture.texture, sprite->getTexture());
    // Colour and opacity are set apart on the sprite but arrive as one colour, with opacity 51 as
    // its alpha.
    EXPECT_EQ(picture.color, Color4B(150, 150, 150, 51));
    EXPECT_TRUE(picture.flipX);
    // The sprite stays at the origin with its anchor in the middle, so its local corner lands half
    // of 30 x 20 to the left and below.
    EXPECT_EQ(picture.toWorld.apply({0.f, 0.f}), Vec2(-15.f, -10.f))
        << "the anchor offset is in the transform";
    // Without a size of its own, a solid layer covers the visible area.
    EXPECT_EQ(LayerColor::create({0, 0, 0, 255})->getContentSize(), director()->getVisibleSize());
}

TEST_F(SpriteTest, LabelsPickTheirFontAndMeasureTheirText) {
    fs::create_directories(scratch_.file("fonts"));
    // This is the fallback font, used when a system font name such as Arial matches no file.
    fs::copy_file(kFont, scratch_.file("fonts/system.ttf"));
    fs::copy_file(kFont, scratch_.file("ZawgyiOne2008.ttf"));
    struct Case {
        const char* name;
        Label* label;
        std::string font;
    };
    // The labels are created while this array is built, so the font files have to be in place
    // before it.
    const Case cases[] = {
        {"system font named by an asset", Label::createWithSystemFont("12", "ZawgyiOne2008.ttf", 24.f),
         scratch_.file("ZawgyiOne2008.ttf")},
        {"system font by a name that is no file", Label::createWithSystemFont("12", "Arial", 24.f),
         scratch_.file("fonts/system.ttf")},
        {"font file", Label::createWithTTF("12", "ZawgyiOne2008.ttf", 23.f),
         scratch_.file("ZawgyiOne2008.ttf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.label->getFontFile(), c.font);
        // The label's own font size goes into the measurement, so this compares the text size but
        // does not check the 24 or 23 asked for.
        const Size measured = backend_.measureText(c.font, c.label->getFontSize(), "12");
        EXPECT_GT(measured.width, 0.f);
        EXPECT_EQ(c.label->getContentSize(), measured);
    }
    Label* label = cases[2].label;
    const float narrow = label->getContentSize().width;
    label->setString("12345");
    EXPECT_GT(label->getContentSize().width, narrow) << "content size follows the text";
    // The alpha of a text colour is split off into the label's opacity.
    label->setTextColor({62, 77, 93, 200});
    EXPECT_EQ(label->getColor(), Color3B(62, 77, 93));
    EXPECT_EQ(label->getOpacity(), 200);
}

}  // namespace
