// The ads layer against the desktop stand-ins: banner calls, the front-ad check and the
// front ad with their one pending callback each, and rewarded videos. Host answers come
// on a host thread and reach the callbacks on the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_vm.h"
#include "ox/MainThread.h"
#include "platform/Ads.h"

using hosttest::kActivity;

namespace {

const std::string VLAdmob = "kalvio/VLAdmob";

struct BannerCase {
    const char* label;
    std::function<void()> call;
    HostCall expected;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << c.label;
}

const BannerCase bannerCases[] = {
    {"createBanner",
     [] { createBanner("unit-banner", AdPosition::Bottom); },
     {VLAdmob, "createBanner", "(Ljava/lang/String;I)V", {"unit-banner", "0"}}},
    {"showBanner", [] { showBanner(); }, {VLAdmob, "showBanner", "()V", {}}},
    {"hideBanner", [] { hideBanner(); }, {VLAdmob, "hideBanner", "()V", {}}},
    {"createNativeExpressAdView",
     [] { createNativeExpressAdView("unit-native", AdPosition::Top); },
     {VLAdmob, "createNativeExpressAdView", "(Ljava/lang/String;I)V", {"unit-native", "1"}}},
    {"showNativeExpressAdView",
     [] { showNativeExpressAdView(); },
     {VLAdmob, "showNativeExpressAdView", "()V", {}}},
    {"hideNativeExpressAdView",
     [] { hideNativeExpressAdView(); },
     {VLAdmob, "hideNativeExpressAdView", "()V", {}}},
};

class BannerTest : public hosttest::HostTest, public ::testing::WithParamInterface<BannerCase> {};

void setReady(const char* setter, bool ready) {
    jvalue value;
    value.z = ready ? JNI_TRUE : JNI_FALSE;
    hosttest::staticVoid(kActivity, setter, "(Z)V", {value});
}

using FrontAdTest = hosttest::HostTest;

class VideoTest : public hosttest::HostTest {
  protected:
    // The handlers below capture locals of the test
    void TearDown() override {
        hosttest::HostTest::TearDown();
        VLUnityAds::getInstance()->setVideoCallback(nullptr);
    }
};

}  // namespace

TEST_P(BannerTest, ReachesTheHostMethod) {
    GetParam().call();
    EXPECT_EQ(takeCalls(), std::vector<HostCall>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(EveryCall, BannerTest, ::testing::ValuesIn(bannerCases),
                         hosttest::caseName<BannerCase>);

// [SECTION] Front ads

TEST_F(FrontAdTest, CheckIsAnsweredOnTheMainThreadAndRefusesASecondMeanwhile) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "a front ad is ready" : "no front ad");
        setReady("setFrontAdReady", ready);
        std::vector<std::pair<int, bool>> answers;  // (which request, available)
        bool onMainThread = false;
        checkFrontAd([&](bool available) {
            answers.emplace_back(1, available);
            onMainThread = ox::MainThread::isMainThread();
        });
        checkFrontAd([&](bool available) { answers.emplace_back(2, available); });

        // The second is refused at once and the host is asked only once
        EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{2, false}}));
        EXPECT_EQ(takeCalls(), (std::vector<HostCall>{{kActivity, "checkFrontAd", "()V", {}}}));

        // The host's answer is posted from its thread and runs on the main thread
        waitForHostAnswers();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(ox::MainThread::pending(), 1u);
        ox::MainThread::drain();
        EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{2, false}, {1, ready}}));
        EXPECT_TRUE(onMainThread);

        // Nothing pending any more: a stray answer is dropped (the next round asks the host again)
        callFrontAdCheckCallback(true);
        EXPECT_EQ(answers.size(), 2u);
    }
}

TEST_F(FrontAdTest, FrontAdEndsOnTheMainThreadAndRefusesASecondMeanwhile) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "a front ad is ready" : "no front ad");
        setReady("setFrontAdReady", ready);
        std::vector<std::pair<int, std::string>> ends;  // (code, message)
        showFrontAd([&](int code, const std::string& message) { ends.emplace_back(code, message); });
        showFrontAd(
            [&](int code, const std::string& message) { ends.emplace_back(code, "second: " + message); });

        EXPECT_EQ(ends, (std::vector<std::pair<int, std::string>>{{0, "second: invalid_call"}}));
        EXPECT_EQ(takeCalls(), (std::vector<HostCall>{{kActivity, "displayInterstitial", "()V", {}}}));

        deliverHostAnswers();
        const std::pair<int, std::string> end = ready ? std::pair(1, "closed") : std::pair(0, "not_ready");
        EXPECT_EQ(ends, (std::vector<std::pair<int, std::string>>{{0, "second: invalid_call"}, end}));

        callFrontAdCallback(5, "stray");
        EXPECT_EQ(ends.size(), 2u);
    }
}

// [SECTION] Rewarded videos

TEST_F(VideoTest, ReadinessIsTheHosts) {
    for (const bool ready : {true, false}) {
        setReady("setVideoReady", ready);
        EXPECT_EQ(VLUnityAds::getInstance()->checkUnityAds("rewardedVideo"), ready);
        EXPECT_EQ(takeCalls(),
                  (std::vector<HostCall>{
                      {kActivity, "checkUnityAds", "(Ljava/lang/String;)Z", {"rewardedVideo"}}}));
    }
}

// The end of each video reaches the one handler set, which stays set for the next video.
TEST_F(VideoTest, EndOfVideoReachesTheHandlerOnTheMainThread) {
    std::vector<std::pair<std::string, bool>> ends;
    bool onMainThread = true;
    VLUnityAds::getInstance()->setVideoCallback([&](const std::string& placement, bool completed) {
        ends.emplace_back(placement, completed);
        onMainThread = onMainThread && ox::MainThread::isMainThread();
    });
    for (const bool ready : {true, false}) {
        setReady("setVideoReady", ready);
        VLUnityAds::getInstance()->showUnityAds("rewardedVideo");
        EXPECT_EQ(
            takeCalls(),
            (std::vector<HostCall>{{kActivity, "showUnityAds", "(Ljava/lang/String;)V", {"rewardedVideo"}}}));
        const size_t endsBefore = ends.size();
        waitForHostAnswers();
        EXPECT_EQ(ends.size(), endsBefore) << "the handler ran before the main thread took the answer";
        ox::MainThread::drain();
    }
    EXPECT_EQ(ends,
              (std::vector<std::pair<std::string, bool>>{{"rewardedVideo", true}, {"rewardedVideo", false}}));
    EXPECT_TRUE(onMainThread);
}

// A handler may install another while it runs; it still runs to its end with its own state.
TEST_F(VideoTest, HandlerMayReplaceItselfWhileRunning) {
    std::string seen;
    VLUnityAds* ads = VLUnityAds::getInstance();
    ads->setVideoCallback(
        [&seen, name = std::string("the first handler")](const std::string& placement, bool) {
            VLUnityAds::getInstance()->setVideoCallback([](const std::string&, bool) {});
            seen = name + " saw " + placement;
        });
    ads->runVideoCallback("rewardedVideo", true);
    EXPECT_EQ(seen, "the first handler saw rewardedVideo");
}
