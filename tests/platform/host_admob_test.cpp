// AdmobHelper against the desktop stand-in of the activity: every fixed call finds its
// host method, getLang answers the host's language or "0" without the method, and the
// activity's own natives are bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_vm.h"
#include "platform/AdmobHelper.h"
#include "platform/JniCall.h"

using hosttest::kActivity;

namespace {

struct AdmobCase {
    const char* label;
    std::function<void()> call;
    HostCall expected;
};

void PrintTo(const AdmobCase& c, std::ostream* os) {
    *os << c.label;
}

const AdmobCase admobCases[] = {
    {"openURL",
     [] { AdmobHelper::openURL("https://example.com/page"); },
     {kActivity, "openURL", "(Ljava/lang/String;)V", {"https://example.com/page"}}},
    {"changeReview", [] { AdmobHelper::changeReview(); }, {kActivity, "changeReview", "()V", {}}},
    {"displayInterstitial",
     [] { AdmobHelper::displayInterstitial(); },
     {kActivity, "displayInterstitial", "()V", {}}},
    {"videoShow", [] { AdmobHelper::videoShow(); }, {kActivity, "videoShow", "()V", {}}},
    {"showAchievements", [] { AdmobHelper::showAchievements(); }, {kActivity, "showAchievements", "()V", {}}},
    {"gameOver", [] { AdmobHelper::gameOver(); }, {kActivity, "gameOver", "()V", {}}},
    {"showLeaderBoard",
     [] { AdmobHelper::showLeaderBoard(3); },
     {kActivity, "showLeaderBoard", "(I)V", {"3"}}},
    {"getLang", [] { AdmobHelper::getLang(); }, {kActivity, "getLang", "()Ljava/lang/String;", {}}},
};

class AdmobCallTest : public hosttest::HostTest, public ::testing::WithParamInterface<AdmobCase> {
  protected:
    void TearDown() override {
        // videoShow queues the host's ViewJewel; with no game layer running it does nothing
        hosttest::HostTest::deliverHostAnswers();
        hosttest::staticVoid(kActivity, "runQueued", "()V", {});
        hosttest::HostTest::TearDown();
    }
};

}  // namespace

TEST_P(AdmobCallTest, ReachesTheHostMethod) {
    GetParam().call();
    EXPECT_EQ(takeCalls(), std::vector<HostCall>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(EveryCall, AdmobCallTest, ::testing::ValuesIn(admobCases),
                         hosttest::caseName<AdmobCase>);

using AdmobTest = hosttest::HostTest;

TEST_F(AdmobTest, GetLangAnswersTheHostsLanguage) {
    configureHost("ko", "KR");
    EXPECT_EQ(AdmobHelper::getLang(), "ko");
}

// A host class without "getLang", and no class at all, give "0".
TEST_F(AdmobTest, GetLangIsZeroWithoutTheHostMethod) {
    const char* activity = AppActivityClassName;
    for (const char* host : {"oxtest/BareActivity", "oxtest/NoSuchActivity"}) {
        AppActivityClassName = host;
        EXPECT_EQ(AdmobHelper::getLang(), "0") << host;
    }
    AppActivityClassName = activity;
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AdmobTest, GameOverAsksTheDesktopPlayerToClose) {
    AdmobHelper::gameOver();
    EXPECT_TRUE(hosttest::staticBool(kActivity, "gameOverRequested"));
}
