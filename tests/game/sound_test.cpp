// SoundPlay: one play per effect name and frame, louder for repeated requests; the music switch.
#include "audio/SoundPlay.h"

#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

// Queues effect requests on the SoundPlay singleton, runs one update and compares what the backend
// recorded with the expected plays. Effects wait for that update, so a test must call flush()
// before it can see them. Music takes effect at once and is checked through isBGM() and
// getLastPlayedBGM(). The singleton outlives each test, so MusicTest resets its switch and
// remembered track.
struct Play {
    std::string path;
    float gain;
};

struct Request {
    std::string name;
    float volume;
};

struct BatchCase {
    const char* name;
    std::vector<Request> requests;
    std::vector<Play> plays;  // In order
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundTest : public coretest::EngineSetUp {
  protected:
    // One simulated frame: update() turns the waiting requests into backend plays, which are then
    // taken from the recorder in play order.
    std::vector<Play> flush() {
        SoundPlay::getInstance()->update(0.f);
        std::vector<Play> plays;
        for (const auto& effect : backend_.recorder().takeEffects()) {
            EXPECT_FALSE(effect.loop) << effect.path;
            plays.push_back({effect.path, effect.gain});
        }
        return plays;
    }
};

class SoundBatch : public SoundTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(SoundBatch, EachNamePlaysOncePerFrame) {
    const BatchCase& c = GetParam();
    for (const Request& r : c.requests) SoundPlay::getInstance()->playInstantEffect(r.name, false, r.volume);
    const std::vector<Play> plays = flush();
    // Fatal on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(plays.size(), c.plays.size());
    for (size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].path, c.plays[i].path) << "play " << i;
        // Gains are sums of floats, so they are compared with a tolerance.
        EXPECT_NEAR(plays[i].gain, c.plays[i].gain, 1e-5) << "play " << i;
    }
    EXPECT_TRUE(flush().empty()) << "requests are forgotten after a flush";
}

// The expected gain is the latest volume plus 0.1 per request of that name, at most 1. Three
// requests at 0.5 give 0.8, and 0.3 followed by 0.5 gives 0.5 + 0.2 = 0.7. Six at 0.5 would give
// 1.1 and are capped.
INSTANTIATE_TEST_SUITE_P(
    Requests, SoundBatch,
    ::testing::Values(
        BatchCase{"three_requests_one_play",
                  {{"drop.mp3", 0.5f}, {"drop.mp3", 0.5f}, {"drop.mp3", 0.5f}},
                  {{"sound/drop.mp3", 0.8f}}},
        BatchCase{"names_in_byte_order",
                  {{"get.mp3", 0.5f}, {"do.mp3", 0.5f}},
                  {{"sound/do.mp3", 0.6f}, {"sound/get.mp3", 0.6f}}},
        BatchCase{"latest_volume_wins", {{"get.mp3", 0.3f}, {"get.mp3", 0.5f}}, {{"sound/get.mp3", 0.7f}}},
        BatchCase{"gain_capped_at_one", std::vector<Request>(6, {"10.mp3", 0.5f}), {{"sound/10.mp3", 1.f}}},
        BatchCase{"nothing_requested", {}, {}}),
    [](const ::testing::TestParamInfo<BatchCase>& p) { return std::string(p.param.name); });

TEST_F(SoundTest, WavRequestsAddTheExtension) {
    SoundPlay::getInstance()->playInstantWav("tap", false, 0.5f);
    const std::vector<Play> plays = flush();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "sound/tap.wav");
}

TEST_F(SoundTest, RequestsWhileEffectsAreOffAreLost) {
    SoundPlay::getInstance()->setEffectSwitch(false);
    SoundPlay::getInstance()->playInstantEffect("do.mp3", false, 0.5f);
    // Switched on again before the flush, so an empty result shows that the request was dropped
    // when made, not muted when played.
    SoundPlay::getInstance()->setEffectSwitch(true);
    EXPECT_TRUE(flush().empty());
}

class MusicTest : public coretest::EngineSetUp {
  protected:
    void SetUp() override {
        EngineSetUp::SetUp();
        sound->setBGMSwitch(true);
        // A remembered "title.mp3" would make the next looping request for it do nothing.
        sound->playBGM("reset.mp3", false);  // Forget any looping track of an earlier test
        sound->stopBGM();
    }
    void TearDown() override {
        sound->setBGMSwitch(true);
        EngineSetUp::TearDown();
    }
    SoundPlay* sound = SoundPlay::getInstance();
};

TEST_F(MusicTest, SameLoopingTrackIsNotRestarted) {
    sound->playBGM("title.mp3", true);
    EXPECT_TRUE(sound->isBGM());
    sound->stopBGM();
    sound->playBGM("title.mp3", true);
    // Still silent after the second request: stopBGM() keeps the remembered name, and a looping
    // request for that name is ignored.
    EXPECT_FALSE(sound->isBGM());
    EXPECT_EQ(sound->getLastPlayedBGM(), "sound/title.mp3");
}

TEST_F(MusicTest, NonLoopingTrackStartsEveryTimeAndIsNotRemembered) {
    sound->playBGM("jingle.mp3", false);
    sound->stopBGM();
    sound->playBGM("jingle.mp3", false);
    EXPECT_TRUE(sound->isBGM());
    EXPECT_EQ(sound->getLastPlayedBGM(), "");
}

TEST_F(MusicTest, LoopingTrackAskedForWhileOffIsRememberedForLater) {
    sound->setBGMSwitch(false);
    sound->playBGM("title.mp3", true);
    EXPECT_FALSE(sound->isBGM());
    EXPECT_EQ(sound->getLastPlayedBGM(), "sound/title.mp3");
    // Starts the remembered track although the test has not switched music back on.
    sound->playLastBGM();
    EXPECT_TRUE(sound->isBGM());
}

}  // namespace
