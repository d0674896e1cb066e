// The Play Games stand-in: sign-in answered from its own thread, the journal, and the
// local store kept across services lifetimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "gpg/gpg.h"
#include "gpg/standin.h"
#include "util_test_dir.h"

namespace {

struct AuthEvent {
    bool started;  // OnAuthActionStarted, else OnAuthActionFinished
    gpg::AuthOperation operation;
    gpg::AuthStatus status;  // Finished only
    std::thread::id thread;
};

// A services object whose auth handlers record what they are told.
class StandinTest : public ::testing::Test {
  protected:
    // Sign-in starts out set to fail; a test that needs a player calls signIn(), which changes the
    // setting to succeed and leaves it so.
    void SetUp() override {
        gpg::standin::setStoreFolder(dir.path());
        gpg::standin::setSignInSucceeds(false);
        gpg::standin::takeJournal();
    }
    // Waiting comes first so that no queued work is still using the store folder when it changes.
    void TearDown() override {
        gpg::standin::waitIdle();
        gpg::standin::setStoreFolder("");
        gpg::standin::setSignInSucceeds(false);
    }

    // The handlers capture the fixture, so the returned services must not outlive it; the tests
    // hold them in locals, which are destroyed before TearDown.
    std::unique_ptr<gpg::GameServices> create() {
        return gpg::GameServices::Builder()
            .SetOnAuthActionStarted([this](gpg::AuthOperation op) {
                std::lock_guard lock(mutex);
                // A started action has no status yet, so VALID only fills the field and is not
                // checked.
                events.push_back({true, op, gpg::AuthStatus::VALID, std::this_thread::get_id()});
            })
            .SetOnAuthActionFinished([this](gpg::AuthOperation op, gpg::AuthStatus status) {
                std::lock_guard lock(mutex);
                events.push_back({false, op, status, std::this_thread::get_id()});
            })
            .Create(gpg::AndroidPlatformConfiguration());
    }

    std::vector<AuthEvent> takeEvents() {
        std::lock_guard lock(mutex);
        // Hands over the recorded events and leaves an empty list, so each check sees only what
        // happened since the last one.
        return std::exchange(events, {});
    }

    // Signs services in, configured to succeed, and forgets the events and journal.
    void signIn(gpg::GameServices& services) {
        gpg::standin::setSignInSucceeds(true);
        services.StartAuthorizationUI();
        gpg::standin::waitIdle();
        // A fatal assertion in a helper leaves only the helper, not the calling test, which then
        // goes on with the failure recorded.
        ASSERT_TRUE(services.IsAuthorized());
        takeEvents();
        gpg::standin::takeJournal();
    }

    TestDir dir;
    std::mutex mutex;
    std::vector<AuthEvent> events;
};

// Expects exactly one started event followed by one finished event for the same operation, both
// delivered on a thread other than the caller's.
void expectEvents(const std::vector<AuthEvent>& events, gpg::AuthOperation operation,
                  gpg::AuthStatus status) {
    // The size must be settled before the two events are indexed.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].started);
    EXPECT_EQ(events[0].operation, operation);
    EXPECT_FALSE(events[1].started);
    EXPECT_EQ(events[1].operation, operation);
    EXPECT_EQ(static_cast<int>(events[1].status), static_cast<int>(status));
    for (const AuthEvent& event : events) EXPECT_NE(event.thread, std::this_thread::get_id());
}

// The sign-out status is listed separately because it depends on whether someone was signed in:
// after a failed sign-in, signing out also answers ERROR_NOT_AUTHORIZED.
struct SignInCase {
    const char* name;
    bool succeeds;
    gpg::AuthStatus signInStatus;
    gpg::AuthStatus signOutStatus;
};

class SignInTest : public StandinTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, AnswersFromTheSdkThreadAsConfigured) {
    const SignInCase& c = GetParam();
    gpg::standin::setSignInSucceeds(c.succeeds);
    auto services = create();
    // The setting alone signs nobody in; a new services object is unauthorised until a sign-in
    // runs.
    EXPECT_FALSE(services->IsAuthorized());

    services->StartAuthorizationUI();
    gpg::standin::waitIdle();
    expectEvents(takeEvents(), gpg::AuthOperation::SIGN_IN, c.signInStatus);
    EXPECT_EQ(services->IsAuthorized(), c.succeeds);
    EXPECT_EQ(gpg::standin::isSignedIn(), c.succeeds);
    // Attempts are counted, not successes, so the failing case gives 1 as well.
    EXPECT_EQ(gpg::standin::takeJournal().signInStarted, 1);

    // Runs in both cases: even with no player to sign out, the started and finished handlers must
    // both be called.
    services->SignOut();
    gpg::standin::waitIdle();
    expectEvents(takeEvents(), gpg::AuthOperation::SIGN_OUT, c.signOutStatus);
    EXPECT_FALSE(services->IsAuthorized());
    EXPECT_FALSE(gpg::standin::isSignedIn());
}

// The last argument turns the case name into the test's suffix, for which GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Configurations, SignInTest,
                         ::testing::Values(SignInCase{"Succeeds", true, gpg::AuthStatus::VALID,
                                                      gpg::AuthStatus::VALID},
                                           SignInCase{"Fails", false, gpg::AuthStatus::ERROR_NOT_AUTHORIZED,
                                                      gpg::AuthStatus::ERROR_NOT_AUTHORIZED}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(StandinTest, FailedSignInKeepsASignedInPlayer) {
    auto services = create();
    signIn(*services);
    // The setting now says fail, yet the second sign-in must finish with VALID, because a player
    // is already present and the setting is not applied to them.
    gpg::standin::setSignInSucceeds(false);
    services->StartAuthorizationUI();
    gpg::standin::waitIdle();
    expectEvents(takeEvents(), gpg::AuthOperation::SIGN_IN, gpg::AuthStatus::VALID);
    EXPECT_TRUE(services->IsAuthorized());
}

TEST_F(StandinTest, DestroyingSignedInServicesSignsOutOfTheProcess) {
    auto services = create();
    signIn(*services);
    EXPECT_TRUE(gpg::standin::isSignedIn());
    services.reset();
    // There is no waitIdle() here: the sign-in must already have ended when the destructor
    // returns.
    EXPECT_FALSE(gpg::standin::isSignedIn());
}

TEST_F(StandinTest, JournalHoldsOnlyWhatASignedInPlayerDid) {
    auto services = create();
    std::mutex statusMutex;
    std::vector<std::pair<gpg::UIStatus, std::thread::id>> answers;
    const auto record = [&](const gpg::UIStatus& status) {
        std::lock_guard lock(statusMutex);
        answers.emplace_back(status, std::this_thread::get_id());
    };
    // Two unlocks, one score and three screens, then a wait, after which the answers and the
    // journal can be read without the lock.
    const auto everything = [&] {
        services->Achievements().Unlock("ach_first");
        services->Achievements().Unlock("ach_second");
        services->Leaderboards().SubmitScore("lb_best", 7);
        services->Achievements().ShowAllUI(record);
        services->Leaderboards().ShowAllUI(record);
        services->Leaderboards().ShowUI("lb_best", record);
        gpg::standin::waitIdle();
    };

    // Signed out: nothing is recorded and every screen answers not authorised.
    everything();
    gpg::standin::Journal journal = gpg::standin::takeJournal();
    EXPECT_TRUE(journal.unlocked.empty());
    EXPECT_TRUE(journal.submitted.empty());
    EXPECT_TRUE(journal.shown.empty());
    // Each of the three screens still answers its callback when signed out; only the journal stays
    // empty.
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& [status, thread] : answers) {
        EXPECT_EQ(status, gpg::UIStatus::ERROR_NOT_AUTHORIZED);
        EXPECT_NE(thread, std::this_thread::get_id());
    }

    // The earlier refusals are removed so that the next count of 3 covers the signed-in pass
    // alone.
    answers.clear();
    signIn(*services);
    everything();
    journal = gpg::standin::takeJournal();
    EXPECT_EQ(journal.unlocked, (std::vector<std::string>{"ach_first", "ach_second"}));
    EXPECT_EQ(journal.submitted, (std::vector<std::pair<std::string, uint64_t>>{{"lb_best", 7}}));
    EXPECT_EQ(journal.shown,
              (std::vector<std::string>{"achievements", "leaderboards", "leaderboard:lb_best"}));
    // signIn() takes the journal after its own attempt, so that sign-in does not appear here.
    EXPECT_EQ(journal.signInStarted, 0);
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& [status, thread] : answers) EXPECT_EQ(status, gpg::UIStatus::VALID);

    // Taken: the next journal starts empty.
    journal = gpg::standin::takeJournal();
    EXPECT_TRUE(journal.unlocked.empty() && journal.submitted.empty() && journal.shown.empty());
}

TEST_F(StandinTest, FetchesAnswerOnlyASignedInPlayer) {
    auto services = create();
    std::optional<gpg::PlayerManager::FetchSelfResponse> self;
    std::optional<gpg::AchievementManager::FetchAllResponse> all;
    // The callbacks write to the two optionals from another thread; the wait makes them ready to
    // read and keeps the references from being used too late.
    const auto fetch = [&] {
        services->Players().FetchSelf([&](const auto& response) { self = response; });
        services->Achievements().FetchAll(gpg::DataSource::CACHE_OR_NETWORK,
                                          [&](const auto& response) { all = response; });
        gpg::standin::waitIdle();
    };

    fetch();
    // Both responses must have arrived before they are dereferenced, even though a refusal is what
    // is expected.
    ASSERT_TRUE(self && all);
    EXPECT_EQ(self->status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_FALSE(self->data.Valid());
    EXPECT_EQ(all->status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    // The blocking form returns the same refusal directly instead of through a callback.
    EXPECT_EQ(services->Achievements().FetchAllBlocking(gpg::Timeout(100)).status,
              gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);

    signIn(*services);
    services->Achievements().Unlock("ach_seen");
    // The unlock was queued before this fetch, so the fetch has to see it: one achievement,
    // already unlocked.
    fetch();
    EXPECT_EQ(self->status, gpg::ResponseStatus::VALID);
    EXPECT_EQ(self->data.Id(), "desktop-player");
    ASSERT_EQ(all->data.size(), 1u);
    EXPECT_EQ(all->data[0].Id(), "ach_seen");
    EXPECT_TRUE(all->data[0].Unlocked());
}

TEST_F(StandinTest, StoreOutlivesTheServices) {
    {
        auto services = create();
        signIn(*services);
        services->Achievements().Unlock("ach_unlocked");
        services->Achievements().Increment("ach_counted", 3);
        services->Leaderboards().SubmitScore("lb_best", 50);
        // The lower score comes second, so a store that merely kept the latest value would end
        // with 30 instead of 50.
        services->Leaderboards().SubmitScore("lb_best", 30);
        // Destroyed with the work still queued: it is finished first.
    }
    // No temporary file may remain once the services are gone.
    EXPECT_FALSE(dir.exists("playgames.json.tmp"));

    auto services = create();
    // The player does not carry over with the store: new services have to sign in before they can
    // fetch.
    signIn(*services);
    const auto fetched = services->Achievements().FetchAllBlocking(gpg::Timeout(1000));
    ASSERT_EQ(fetched.status, gpg::ResponseStatus::VALID);
    std::map<std::string, bool> unlocked;
    for (const gpg::Achievement& a : fetched.data) unlocked[a.Id()] = a.Unlocked();
    // ach_counted is present but not unlocked, so three increments' worth of steps creates the
    // entry without unlocking it.
    EXPECT_EQ(unlocked, (std::map<std::string, bool>{{"ach_counted", false}, {"ach_unlocked", true}}));

    // The second lifetime adds to what the first left.
    services->Achievements().Increment("ach_counted", 2);
    // 40 is below the stored 50 and must leave it alone, while the 2 steps are added to the
    // earlier 3 to give 5.
    services->Leaderboards().SubmitScore("lb_best", 40);
    // The services are still alive, so the queued writes have to finish before the file is read.
    gpg::standin::waitIdle();
    const auto store = nlohmann::json::parse(dir.readText("playgames.json"));
    EXPECT_EQ(store["leaderboards"]["lb_best"], 50);
    EXPECT_EQ(store["achievements"]["ach_counted"]["steps"], 5);
}

TEST_F(StandinTest, UnreadableStoreIsKeptAsideAndReplaced) {
    dir.writeText("playgames.json", "{\"achievements\": [broken");
    auto services = create();
    signIn(*services);
    // An unparsable store counts as empty, and the fetch still returns instead of failing.
    EXPECT_TRUE(services->Achievements().FetchAllBlocking(gpg::Timeout(1000)).data.empty());
    services->Achievements().Unlock("ach_after");
    gpg::standin::waitIdle();

    // The set-aside copy must match the damaged text exactly, so nothing of the player's file is
    // lost.
    EXPECT_EQ(dir.readText("playgames.json.bad"), "{\"achievements\": [broken");
    // With exceptions turned off, parse returns a discarded value for bad JSON, which the next
    // assertion turns into a test failure.
    const auto store = nlohmann::json::parse(dir.readText("playgames.json"), nullptr, false);
    ASSERT_FALSE(store.is_discarded());
    EXPECT_EQ(store["achievements"]["ach_after"]["unlocked"], true);
}

// Values of an unexpected shape, or keys given twice, set the file aside with one line
// naming the value and saying what was kept; the rest of the store is used. A whole
// number with a zero fraction is that number.
TEST_F(StandinTest, OddValuesSetTheStoreAsideAndTheRestIsKept) {
    struct Case {
        const char* name;
        const char* text;
        uint64_t best;      // leaderboards.lb_best afterwards
        bool unlocked;      // achievements.ach_old.unlocked afterwards
        const char* names;  // What the line on stderr names; null: nothing said or set aside
    };
    // Only the faulty value is lost: a score of -3 or 2.5 ends as 0, the score submitted below,
    // while ach_old stays unlocked. Of the repeated scores 900 and 100 the first wins, though a
    // plain JSON parse into a map could keep either. The value 30000.0 is accepted as 30000, with
    // nothing said.
    const Case cases[] = {
        {"sound",
         R"({"achievements": {"ach_old": {"unlocked": true, "steps": 2}}, "leaderboards": {"lb_best": 30000}})",
         30000, true, nullptr},
        {"a score with a zero fraction",
         R"({"leaderboards": {"lb_best": 30000.0}, "achievements": {"ach_old": {"unlocked": true, "steps": 1.0}}})",
         30000, true, nullptr},
        {"unlocked as text",
         R"({"leaderboards": {"lb_best": 70}, "achievements": {"ach_old": {"unlocked": "true"}}})", 70, false,
         "achievements.\"ach_old\".unlocked"},
        {"a negative score",
         R"({"leaderboards": {"lb_best": -3}, "achievements": {"ach_old": {"unlocked": true}}})", 0, true,
         "leaderboards.\"lb_best\" is not a whole number"},
        {"a fraction",
         R"({"leaderboards": {"lb_best": 2.5}, "achievements": {"ach_old": {"unlocked": true}}})", 0, true,
         "leaderboards.\"lb_best\""},
        {"a key given twice keeps the first",
         R"({"leaderboards": {"lb_best": 900, "lb_best": 100}, "achievements": {"ach_old": {"unlocked": true}}})",
         900, true, "\"lb_best\" is given twice"},
        {"a section of another shape",
         R"({"leaderboards": [1], "achievements": {"ach_old": {"unlocked": true}}})", 0, true,
         "leaderboards is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the .bad file of the previous case as well; otherwise the check for it would
        // pass or fail on old leftovers.
        std::filesystem::remove_all(dir.path());
        dir.writeText("playgames.json", c.text);
        // Capturing starts before the services exist and ends after they are destroyed, so a
        // message from loading or from the final write is caught either way.
        testing::internal::CaptureStderr();
        {
            auto services = create();
            signIn(*services);
            services->Leaderboards().SubmitScore("lb_best", 0);  // Writes the store, lowering nothing
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const auto store = nlohmann::json::parse(dir.readText("playgames.json"), nullptr, false);
        ASSERT_TRUE(store.is_object()) << said;
        EXPECT_EQ(store["leaderboards"]["lb_best"], c.best);
        // contains() is asked first because operator[] on a non-const JSON object inserts a null
        // for a missing key.
        EXPECT_EQ(
            store["achievements"].contains("ach_old") && store["achievements"]["ach_old"]["unlocked"] == true,
            c.unlocked);
        EXPECT_EQ(dir.exists("playgames.json.bad"), c.names != nullptr);
        // Each message ends in a newline, so counting newlines counts messages: exactly one for an
        // odd store and none for a sound one.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.names ? 1 : 0) << said;
        if (!c.names) continue;
        EXPECT_NE(said.find(c.names), std::string::npos) << said;
        // Holds for the case with "unlocked" as text too: ach_old is still counted, and only its
        // flag is dropped.
        EXPECT_NE(said.find("going on with 1 achievements and"), std::string::npos) << said;
    }
}

// Links planted at the store's name or its old temporary name are never written through.
TEST_F(StandinTest, LinksAtTheStoreAreNeverFollowed) {
    for (const char* planted : {"playgames.json", "playgames.json.tmp"}) {
        SCOPED_TRACE(planted);
        // remove() deletes a link itself, not its target, and clears the store from the previous
        // round so that the second link is planted beside no store.
        std::filesystem::remove(dir.path() + "/playgames.json");
        dir.writeText("outside.txt", "not yours");
        std::filesystem::create_symlink(dir.path() + "/outside.txt", dir.path() + "/" + planted);
        testing::internal::CaptureStderr();
        {
            auto services = create();
            signIn(*services);
            services->Achievements().Unlock("ach_linked");
        }
        // The text is not checked, but the capture has to be ended before the next round starts
        // another.
        testing::internal::GetCapturedStderr();
        // The target must keep its content, which shows that the write did not pass through the
        // link.
        EXPECT_EQ(dir.readText("outside.txt"), "not yours");
        // is_symlink looks at the entry itself, so the store must now be a file of its own.
        EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/playgames.json"));
        const auto store = nlohmann::json::parse(dir.readText("playgames.json"), nullptr, false);
        EXPECT_EQ(store["achievements"]["ach_linked"]["unlocked"], true);
    }
}

// A store that cannot be written is said once on stderr and reported to the desktop hooks
// until a write succeeds again.
TEST_F(StandinTest, AFailedSaveIsSaidOnceAndReported) {
    gpg::standin::setStoreFolder("/proc/self");  // Nothing can be created there
    testing::internal::CaptureStderr();
    {
        auto services = create();
        signIn(*services);
        // Two changes are made that cannot be saved, yet the newline count below allows only one
        // message.
        services->Achievements().Unlock("ach_lost");
        services->Leaderboards().SubmitScore("lb_lost", 5);
        gpg::standin::waitIdle();
        EXPECT_TRUE(gpg::standin::lastSaveFailed());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("playgames.json"), std::string::npos) << said;

    // The folder is changed after the first services are gone, so none of their queued work can
    // reach the writable one.
    gpg::standin::setStoreFolder(dir.path());
    auto services = create();
    signIn(*services);
    services->Achievements().Unlock("ach_kept");
    gpg::standin::waitIdle();
    // One successful write is enough to clear the flag that the earlier services set.
    EXPECT_FALSE(gpg::standin::lastSaveFailed());
}

}  // namespace
