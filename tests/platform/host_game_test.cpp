// The host and the community SDK reaching the running game: the community button, the
// screenshot for the article editor, the forwarded recording, the host's jewel awards and
// the engine's warnings in the system log.
// The real game layer runs on the headless backend with the shipped assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "host_vm.h"
#include "ox/ox.h"
#include "platform/CafeSdk.h"
#include "platform/SystemLog.h"
#include "util_test_dir.h"

namespace {

const std::string& Cafe = cafe::CafeSdkClassName;

class GameHostTest : public hosttest::HostTest {
  protected:
    void SetUp() override {
        hosttest::HostTest::SetUp();
        oxtest::setUpHeadlessEngine(backend, dir.path());
        ox::Director* director = ox::Director::getInstance();
        director->runWithScene(TitleMain::createScene());
        layer = dynamic_cast<TitleMain*>(director->getRunningScene()->getChildByTag(0));
        ASSERT_NE(layer, nullptr);
        frame();
        takeCalls();
    }

    void TearDown() override {
        hosttest::HostTest::TearDown();
        cafe::CafeSdk::setCafeListener(nullptr);
        ox::Director::reset();
    }

    static void frame() { ox::Director::getInstance()->mainLoop(1.f / 60.f); }

    std::string capturePath() const {
        return ox::FileUtils::getInstance()->getWritablePath() + "captured_image.png";
    }

    ox::HeadlessBackend backend{ox::Size(720.f, 1280.f)};
    TestDir dir;
    TitleMain* layer = nullptr;
};

// What the game shows: its state, score, jewels and timers must survive a capture.
struct GameSnapshot {
    puzzle::Phase gameState;
    int score, jewels, runningActions;
    bool operator==(const GameSnapshot&) const = default;
};

GameSnapshot snapshot(const TitleMain& layer) {
    return {layer.model().phase(), layer.model().score(), layer.model().jewels(),
            layer.runningActionsOn(true, true, true, true)};
}

}  // namespace

TEST_F(GameHostTest, ScreenshotRequestHandsThePictureToTheArticleEditor) {
    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE("request " + std::to_string(request));
        const GameSnapshot before = snapshot(*layer);
        hosttest::staticVoid(Cafe.c_str(), "simulateScreenshotClick", "()V", {});
        waitForHostAnswers();
        EXPECT_TRUE(takeCalls().empty()) << "the SDK's thread must not draw";

        frame();  // The main thread draws the scene
        EXPECT_EQ(
            takeCalls(),
            (std::vector<HostCall>{{Cafe, "startImageWrite", "(Ljava/lang/String;)V", {capturePath()}}}));
        EXPECT_EQ(snapshot(*layer), before);

        // The window's size, with alpha, showing the scene (not one flat colour)
        ox::Image picture;
        ASSERT_TRUE(backend.loadImage(capturePath(), picture));
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, 1280);
        std::ifstream png(capturePath(), std::ios::binary);
        const std::string header(std::istreambuf_iterator<char>(png), {});
        ASSERT_GT(header.size(), 25u);
        EXPECT_EQ(header[25], 6) << "colour type RGBA";
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4 * 97) {
            colours.insert(picture.rgba[i] | picture.rgba[i + 1] << 8 | picture.rgba[i + 2] << 16);
        }
        EXPECT_GT(colours.size(), 3u);
    }
    // Both requests wrote the same file
    std::set<std::string> captures;
    for (const auto& entry :
         std::filesystem::directory_iterator(ox::FileUtils::getInstance()->getWritablePath())) {
        if (entry.path().filename().string().rfind("captured", 0) == 0)
            captures.insert(entry.path().filename());
    }
    EXPECT_EQ(captures, std::set<std::string>{"captured_image.png"});
}

TEST_F(GameHostTest, ScreenshotThatCannotBeSavedOpensNoEditor) {
    std::filesystem::create_directories(capturePath());  // A folder where the file should go
    hosttest::staticVoid(Cafe.c_str(), "simulateScreenshotClick", "()V", {});
    waitForHostAnswers();
    frame();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(GameHostTest, FinishedRecordingOpensTheEditorWithTheVideo) {
    hosttest::JavaString path("/sdcard/recording.mp4");
    hosttest::staticVoid(Cafe.c_str(), "simulateRecordFinished", "(Ljava/lang/String;)V", {path});
    waitForHostAnswers();
    EXPECT_EQ(takeCalls(),
              (std::vector<HostCall>{
                  {Cafe, "startVideoWrite", "(Ljava/lang/String;)V", {"/sdcard/recording.mp4"}}}));
}

// A press of the community button on the title, as the player's finger makes it.
TEST_F(GameHostTest, CommunityButtonOpensTheHomeOncePerPress) {
    ASSERT_EQ(layer->model().phase(), STATE_TITLE);
    const ox::Vec2 button = layer->title().nodes().cafeMenu->getPosition();
    for (int press = 1; press <= 2; ++press) {
        ox::Director::getInstance()->touchBegan(0, button);
        ox::Director::getInstance()->touchEnded(0, button);
        frame();
        EXPECT_EQ(takeCalls(), (std::vector<HostCall>{{Cafe, "startHome", "()V", {}}})) << "press " << press;
    }
}

TEST_F(GameHostTest, OnlyTheCommunityButtonsTagOpensTheHome) {
    ox::RefPtr<ox::Node> other = ox::Node::create();
    other->setTag(1);
    CommunityPanel::menuCallback(other.get());
    EXPECT_TRUE(takeCalls().empty());
}

// The host's jewel awards, queued and run from the frame loop on the main thread.
TEST_F(GameHostTest, HostAwardsReachTheGameLayer) {
    const int jewels = layer->model().jewels();
    hosttest::staticVoid(hosttest::kActivity, "queueViewJewel", "()V", {});
    hosttest::staticVoid(hosttest::kActivity, "queueReviewJewel", "()V", {});
    EXPECT_EQ(layer->model().jewels(), jewels) << "nothing runs before the frame loop asks";
    hosttest::staticVoid(hosttest::kActivity, "runQueued", "()V", {});
    EXPECT_EQ(layer->model().jewels(), jewels + 10);
}

// The engine's warnings reach the game's system log, as the library's load set them up.
TEST_F(GameHostTest, AMissingPictureIsSaidOnceInTheSystemLog) {
    std::vector<std::string> lines;
    setSystemLogObserver([&lines](int priority, const std::string& tag, const std::string& line) {
        if (priority == LOG_PRIORITY_WARN && tag == "engine") lines.push_back(line);
    });
    ox::Sprite::create("no/such/picture.png");
    ox::Sprite::create("no/such/picture.png");
    setSystemLogObserver(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no/such/picture.png not found"), std::string::npos) << lines[0];
}
