// GooglePlayManager over the stand-in: the log lines of each path, what reaches the SDK
// only when signed in, and the player id.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gpg/standin.h"
#include "platform/GooglePlayManager.h"
#include "platform/SystemLog.h"
#include "util_test_dir.h"

extern "C" JNIEXPORT void JNICALL Java_kalvio_GooglePlay_nativeOnActivityCreated(JNIEnv*, jclass, jobject,
                                                                                 jobject);

namespace {

// The separator line the manager logs; its length matters because log lines are compared exactly.
const std::string kHyphens(55, '-');

class GooglePlayManagerTest : public ::testing::Test {
  protected:
    // Services left from before are shut down first, then the store folder and sign-in setting are
    // changed, and the journal is taken to throw away old entries.
    void SetUp() override {
        GooglePlayManager::shutdown();
        gpg::standin::setStoreFolder(dir.path());
        gpg::standin::setSignInSucceeds(false);
        gpg::standin::takeJournal();
        // The observer captures this, so TearDown has to remove it before the fixture goes away.
        // Lines of other tags are dropped before the lock is taken.
        setSystemLogObserver([this](int priority, const std::string& tag, const std::string& line) {
            if (tag != GooglePlayManager::kLogTag) return;
            std::lock_guard lock(mutex);
            lines.push_back(line);
            priorities.push_back(priority);
        });
    }
    // The manager shuts down while the observer and its mutex still exist, because handlers may
    // log until then.
    void TearDown() override {
        GooglePlayManager::shutdown();
        setSystemLogObserver(nullptr);
        gpg::standin::setStoreFolder("");
        gpg::standin::setSignInSucceeds(false);
    }

    // The lines logged since the last call, once the SDK threads are done.
    std::vector<std::string> takeLines() {
        // The wait must come before the lock: an SDK thread that logs needs the same mutex, and
        // could never finish if it were held here.
        gpg::standin::waitIdle();
        std::lock_guard lock(mutex);
        // Each collected line is also checked for its priority, so no test has to do that itself.
        for (int priority : priorities) EXPECT_EQ(priority, LOG_PRIORITY_INFO);
        priorities.clear();
        return std::exchange(lines, {});
    }

    static void activityCreated() {
        Java_kalvio_GooglePlay_nativeOnActivityCreated(nullptr, nullptr, nullptr, nullptr);
    }

    TestDir dir;
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<int> priorities;
};

using Lines = std::vector<std::string>;

// The callback parameter is used only by the three Show operations; the others ignore it. The two
// line lists are complete and in order.
struct Operation {
    const char* name;
    std::function<void(const std::function<void(const gpg::UIStatus&)>&)> call;
    Lines notAuthLines;
    Lines signedInLines;
};

// Every operation that needs a signed-in player, with what it logs without one and with one.
const std::vector<Operation>& operations() {
    // Order matters to the signed-in test: SignOut sits before the Show operations, so the player
    // has to be signed in again for them. SubmitHighScore and SignOut log their call line in both
    // states, and only the lines after it show that the SDK was used.
    static const std::vector<Operation> table = {
        {"UnlockAchievement",
         [](const auto&) { GooglePlayManager::UnlockAchievement("ach_a"); },
         {"UnlockAchievement: NOT AUTH"},
         {"UnlockAchievement"}},
        {"IncrementAchievement",
         [](const auto&) { GooglePlayManager::IncrementAchievement("ach_b", 2); },
         {"IncrementAchievement: NOT AUTH"},
         {"IncrementAchievement"}},
        {"SubmitHighScore",
         [](const auto&) { GooglePlayManager::SubmitHighScore("lb_high", 120); },
         {"call SubmitHighScore"},
         {"call SubmitHighScore", "High score submitted"}},
        {"SignOut",
         [](const auto&) { GooglePlayManager::SignOut(); },
         {"call SignOut"},
         {"call SignOut", "SignOut", "OnAuthActionStarted", "Sign out finished with a result of 1",
          "call finished_callback"}},
        {"ShowAchievements",
         [](const auto& cb) { GooglePlayManager::ShowAchievements(cb); },
         {"call Show achievement", "ShowAchievements: game_services_->IsAuthorized() false"},
         {"call Show achievement", "Show achievement"}},
        {"ShowLeaderboards",
         [](const auto& cb) { GooglePlayManager::ShowLeaderboards(cb); },
         {"ShowLeaderboards: game_services_->IsAuthorized() false"},
         {"ShowLeaderboards"}},
        {"ShowLeaderboard",
         [](const auto& cb) { GooglePlayManager::ShowLeaderboard("lb_high", cb); },
         {"ShowLeaderboard: game_services_->IsAuthorized() false"},
         {"ShowLeaderboard"}},
    };
    return table;
}

TEST_F(GooglePlayManagerTest, WithoutASignedInPlayerNothingReachesTheSdk) {
    // Before the activity is created there are no services; after it, a failed sign-in.
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "services created" : "no services");
        if (created) {
            activityCreated();
            // SetUp left sign-in set to fail, so this gives services without a player. The
            // takeLines() that follows waits for the attempt to end and discards its log.
            GooglePlayManager::startGooglePlayLogin();
            takeLines();
        }
        EXPECT_FALSE(GooglePlayManager::isAuth());
        int answered = 0;
        for (const Operation& op : operations()) {
            SCOPED_TRACE(op.name);
            op.call([&answered](const gpg::UIStatus&) { ++answered; });
            EXPECT_EQ(takeLines(), op.notAuthLines);
        }
        // Without a player the three Show operations drop the callback instead of answering it
        // with an error, so a caller must not rely on being answered. The takeLines() in the loop
        // has already waited for late answers.
        EXPECT_EQ(answered, 0);
        const gpg::standin::Journal journal = gpg::standin::takeJournal();
        EXPECT_TRUE(journal.unlocked.empty());
        EXPECT_TRUE(journal.submitted.empty());
        EXPECT_TRUE(journal.shown.empty());
        EXPECT_EQ(GooglePlayManager::getPlayerId(), "");
    }
}

TEST_F(GooglePlayManagerTest, SignInWithoutServicesOnlyLogs) {
    GooglePlayManager::BeginUserInitiatedSignIn();
    // The StartAuthorizationUI line is logged even though there are no services to start it on;
    // only the journal's count of 0 shows that nothing began.
    EXPECT_EQ(takeLines(), (Lines{"call BeginUserInitiatedSignIn", "StartAuthorizationUI"}));
    EXPECT_EQ(gpg::standin::takeJournal().signInStarted, 0);
    EXPECT_EQ(GooglePlayManager::GetGameServices(), nullptr);
}

TEST_F(GooglePlayManagerTest, ActivityCreatedMakesTheServicesOnce) {
    activityCreated();
    EXPECT_EQ(takeLines(), (Lines{"Initializing Services", "Uninitialized services, so creating",
                                  "Initializing Services end"}));
    // This call logs a line of its own, which is why "call GetGameServices" leads the next
    // expected list.
    gpg::GameServices* first = GooglePlayManager::GetGameServices();
    ASSERT_NE(first, nullptr);

    activityCreated();
    EXPECT_EQ(takeLines(),
              (Lines{"call GetGameServices", "Initializing Services", "Initializing Services end"}));
    // A second activity keeps the same object, so a pointer obtained earlier stays valid.
    EXPECT_EQ(GooglePlayManager::GetGameServices(), first);
}

TEST_F(GooglePlayManagerTest, SuccessfulSignInFetchesThePlayerAndAchievements) {
    activityCreated();
    takeLines();
    gpg::standin::setSignInSucceeds(true);
    GooglePlayManager::startGooglePlayLogin();
    // The order runs from the sign-in request through the auth handlers to the player and
    // achievement fetches. The logged 1 is the numeric status of a success; the failing test below
    // sees -3.
    EXPECT_EQ(takeLines(),
              (Lines{"call BeginUserInitiatedSignIn", "StartAuthorizationUI", "OnAuthActionStarted",
                     "Sign in finished with a result of 1", "call finished_callback",
                     "gpg::AuthOperation::SIGN_IN", "start get player", "call GetGameServices",
                     "Fetching all blocking", kHyphens, "Fetching all nonblocking", kHyphens, "FetchSelf end",
                     "SUCCESS ALL GOOGLE PLAY", "Achievement response status: 1"}));
    EXPECT_TRUE(GooglePlayManager::isAuth());
    EXPECT_EQ(GooglePlayManager::getPlayerId(), "desktop-player");

    // Already signed in: no second screen.
    GooglePlayManager::BeginUserInitiatedSignIn();
    EXPECT_EQ(takeLines(), (Lines{"call BeginUserInitiatedSignIn", "isAuthorized !"}));
    // Two sign-in requests were made but the journal counts 1, since the second stopped at the
    // isAuthorized check.
    EXPECT_EQ(gpg::standin::takeJournal().signInStarted, 1);
}

TEST_F(GooglePlayManagerTest, FailedSignInStillFetchesButGetsNoPlayer) {
    activityCreated();
    takeLines();
    GooglePlayManager::startGooglePlayLogin();
    // Compared with the successful run, the player steps from "start get player" on are absent,
    // while the achievement fetch still runs and reports -3.
    EXPECT_EQ(takeLines(),
              (Lines{"call BeginUserInitiatedSignIn", "StartAuthorizationUI", "OnAuthActionStarted",
                     "Sign in finished with a result of -3", "call finished_callback",
                     "gpg::AuthOperation::SIGN_IN", "Fetching all blocking", kHyphens,
                     "Fetching all nonblocking", kHyphens, "Achievement response status: -3"}));
    EXPECT_EQ(GooglePlayManager::getPlayerId(), "");
}

TEST_F(GooglePlayManagerTest, SignedInOperationsReachTheSdk) {
    activityCreated();
    gpg::standin::setSignInSucceeds(true);
    std::vector<gpg::UIStatus> answers;
    std::mutex answersMutex;
    // Answers can arrive on an SDK thread, hence the lock. The final comparison reads them without
    // it, because the last takeLines() has waited for idle.
    const auto record = [&](const gpg::UIStatus& status) {
        std::lock_guard lock(answersMutex);
        answers.push_back(status);
    };
    gpg::standin::Journal journal;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // This also performs the first sign-in, as the loop starts without a player.
        if (!GooglePlayManager::isAuth()) GooglePlayManager::startGooglePlayLogin();  // Again after SignOut
        takeLines();
        ASSERT_TRUE(GooglePlayManager::isAuth());
        op.call(record);
        EXPECT_EQ(takeLines(), op.signedInLines);
        // takeJournal() empties the journal, so each step's entries are added to a running total
        // that is compared after the loop.
        const gpg::standin::Journal step = gpg::standin::takeJournal();
        journal.unlocked.insert(journal.unlocked.end(), step.unlocked.begin(), step.unlocked.end());
        journal.submitted.insert(journal.submitted.end(), step.submitted.begin(), step.submitted.end());
        journal.shown.insert(journal.shown.end(), step.shown.begin(), step.shown.end());
    }
    // Only ach_a is listed: incrementing ach_b by 2 does not count as an unlock.
    EXPECT_EQ(journal.unlocked, (std::vector<std::string>{"ach_a"}));
    EXPECT_EQ(journal.submitted, (std::vector<std::pair<std::string, uint64_t>>{{"lb_high", 120}}));
    EXPECT_EQ(journal.shown,
              (std::vector<std::string>{"achievements", "leaderboards", "leaderboard:lb_high"}));
    // One answer for each of the three Show operations.
    EXPECT_EQ(answers, (std::vector<gpg::UIStatus>(3, gpg::UIStatus::VALID)));
}

TEST_F(GooglePlayManagerTest, PlayerIdIsEmptyAfterSignOut) {
    activityCreated();
    gpg::standin::setSignInSucceeds(true);
    GooglePlayManager::startGooglePlayLogin();
    // The player id is stored by a fetch that follows the sign-in, so it can be read only once the
    // SDK is idle.
    gpg::standin::waitIdle();
    ASSERT_EQ(GooglePlayManager::getPlayerId(), "desktop-player");

    GooglePlayManager::startGooglePlayLogout();
    gpg::standin::waitIdle();
    EXPECT_FALSE(GooglePlayManager::isAuth());
    EXPECT_EQ(GooglePlayManager::getPlayerId(), "");
    // Storing an id without a signed-in player keeps nothing either.
    GooglePlayManager::setPlayerId("someone");
    EXPECT_EQ(GooglePlayManager::getPlayerId(), "");
}

TEST_F(GooglePlayManagerTest, ShutdownDuringASignInEndsCleanly) {
    activityCreated();
    gpg::standin::setSignInSucceeds(true);
    // No wait follows on purpose of the test's subject: shutdown may meet the sign-in at any
    // stage, and the checks below must hold for each.
    GooglePlayManager::startGooglePlayLogin();
    // The handlers still queued find no services and leave no player behind.
    GooglePlayManager::shutdown();
    gpg::standin::waitIdle();
    EXPECT_FALSE(GooglePlayManager::isAuth());
    EXPECT_FALSE(gpg::standin::isSignedIn());
    EXPECT_EQ(GooglePlayManager::getPlayerId(), "");
}

}  // namespace
