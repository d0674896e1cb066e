// GooglePlayManager: the services object, sign-in and sign-out, achievements, the
// leaderboard and the signed-in player's id.
#include "platform/GooglePlayManager.h"

#include <string>
#include <utility>

#include "platform/SystemLog.h"

// Wraps the Play Games SDK behind static functions that share one services object and one stored
// player id. The activity's created hook builds the object through InitServices, whose handlers
// then drive what follows a sign-in: onAuthFinished fetches the player and stores the id, after
// which the achievements are fetched. The operations check isAuth() and do nothing for a
// signed-out player. The pointer is read through an atomic copy, because handlers on SDK threads
// need it too, while shutdown() unpublishes the object before destroying it.
#define LOGI(...) systemLog(LOG_PRIORITY_INFO, GooglePlayManager::kLogTag, __VA_ARGS__)

std::unique_ptr<gpg::GameServices> GooglePlayManager::game_services_;
std::string GooglePlayManager::_playerId;
std::mutex GooglePlayManager::servicesLock_;
std::mutex GooglePlayManager::playerLock_;
std::atomic<gpg::GameServices*> GooglePlayManager::currentServices_{nullptr};

gpg::GameServices* GooglePlayManager::services() {
    // The acquire pairs with the release store in InitServices, so a thread that sees the pointer
    // also sees the finished object behind it.
    return currentServices_.load(std::memory_order_acquire);
}

void GooglePlayManager::InitServices(const gpg::AndroidPlatformConfiguration& config,
                                     std::function<void(gpg::AuthOperation)> started,
                                     std::function<void(gpg::AuthOperation, gpg::AuthStatus)> finished) {
    LOGI("Initializing Services");
    // A repeated call, such as for a recreated activity, keeps the existing object; the new
    // configuration and handlers are not used.
    if (services() != nullptr) {
        LOGI("Initializing Services end");
        return;
    }
    LOGI("Uninitialized services, so creating");

    gpg::GameServices::Builder builder;
    // The callbacks are moved into the handlers, which run long after this call has returned.
    builder
        .SetOnAuthActionStarted([started = std::move(started)](gpg::AuthOperation operation) {
            LOGI("OnAuthActionStarted");
            if (started) started(operation);
        })
        .SetOnAuthActionFinished(
            [finished = std::move(finished)](gpg::AuthOperation operation, gpg::AuthStatus status) {
                const bool signIn = operation == gpg::AuthOperation::SIGN_IN;
                LOGI("Sign %s finished with a result of %d", signIn ? "in" : "out", static_cast<int>(status));
                // Runs for sign-outs as well, and before the achievement fetches, so the caller's
                // own requests go out ahead of the blocking one.
                if (finished) {
                    LOGI("call finished_callback");
                    finished(operation, status);
                }
                if (!signIn) return;

                // After every sign-in, successful or not, fetch the achievements both ways;
                // the answers are only logged.
                gpg::GameServices* current = services();
                if (current == nullptr) return;  // Dropped meanwhile (shutdown)
                const std::string hyphens(55, '-');
                LOGI("Fetching all blocking");
                // Holds up the thread running this handler until the answer or the timeout.
                current->Achievements().FetchAllBlocking(gpg::Timeout(1000));
                LOGI("%s", hyphens.c_str());
                LOGI("Fetching all nonblocking");
                current->Achievements().FetchAll(
                    gpg::DataSource::CACHE_OR_NETWORK,
                    [](const gpg::AchievementManager::FetchAllResponse& response) {
                        LOGI("Achievement response status: %d", static_cast<int>(response.status));
                    });
                LOGI("%s", hyphens.c_str());
            });

    // Built outside the lock, which then covers just the swap. If Create gives null, services()
    // stays null, isAuth() stays false and a later InitServices tries again.
    auto created = builder.Create(config);
    {
        std::lock_guard lock(servicesLock_);
        game_services_ = std::move(created);
        currentServices_.store(game_services_.get(), std::memory_order_release);
    }
    LOGI("Initializing Services end");
}

// The caller gets a borrowed pointer: null before creation and after shutdown(), and not to be
// kept across shutdown().
gpg::GameServices* GooglePlayManager::GetGameServices() {
    LOGI("call GetGameServices");
    return services();
}

// A missing services object counts as signed out, so callers need no separate null check before
// asking.
bool GooglePlayManager::isAuth() {
    gpg::GameServices* current = services();
    return current != nullptr && current->IsAuthorized();
}

// Returns without waiting for the player; the outcome arrives in the finished handler given to
// InitServices.
void GooglePlayManager::BeginUserInitiatedSignIn() {
    LOGI("call BeginUserInitiatedSignIn");
    if (isAuth()) {
        LOGI("isAuthorized !");
        return;
    }
    LOGI("StartAuthorizationUI");
    // Before the activity is created there is no SDK to show the screen.
    if (gpg::GameServices* current = services()) current->StartAuthorizationUI();
}

void GooglePlayManager::startGooglePlayLogin() {
    BeginUserInitiatedSignIn();
}

// The stored player id is left in place here; getPlayerId() hides it once the SDK reports the
// player as signed out.
void GooglePlayManager::SignOut() {
    LOGI("call SignOut");
    if (!isAuth()) return;
    LOGI("SignOut");
    services()->SignOut();
}

void GooglePlayManager::startGooglePlayLogout() {
    SignOut();
}

// Without a sign-in the unlock is dropped, not queued for later.
void GooglePlayManager::UnlockAchievement(const std::string& id) {
    if (!isAuth()) {
        LOGI("UnlockAchievement: NOT AUTH");
        return;
    }
    LOGI("UnlockAchievement");
    services()->Achievements().Unlock(id);
}

void GooglePlayManager::IncrementAchievement(const std::string& id, uint32_t steps) {
    if (!isAuth()) {
        LOGI("IncrementAchievement: NOT AUTH");
        return;
    }
    LOGI("IncrementAchievement");
    services()->Achievements().Increment(id, steps);
}

// A score sent while signed out is skipped and not kept, leaving just the first log line as a
// trace.
void GooglePlayManager::SubmitHighScore(const std::string& leaderboardId, uint64_t score) {
    LOGI("call SubmitHighScore");
    if (!isAuth()) return;
    LOGI("High score submitted");
    services()->Leaderboards().SubmitScore(leaderboardId, score);
}

// While signed out the callback is not called, so a caller must not wait for it; the two
// leaderboard screens below behave the same way.
void GooglePlayManager::ShowAchievements(std::function<void(const gpg::UIStatus&)> callback) {
    LOGI("call Show achievement");
    if (!isAuth()) {
        LOGI("ShowAchievements: game_services_->IsAuthorized() false");
        return;
    }
    LOGI("Show achievement");
    services()->Achievements().ShowAllUI(std::move(callback));
}

void GooglePlayManager::ShowLeaderboards(std::function<void(const gpg::UIStatus&)> callback) {
    if (!isAuth()) {
        LOGI("ShowLeaderboards: game_services_->IsAuthorized() false");
        return;
    }
    LOGI("ShowLeaderboards");
    services()->Leaderboards().ShowAllUI(std::move(callback));
}

void GooglePlayManager::ShowLeaderboard(const std::string& leaderboardId,
                                        std::function<void(const gpg::UIStatus&)> callback) {
    if (!isAuth()) {
        LOGI("ShowLeaderboard: game_services_->IsAuthorized() false");
        return;
    }
    LOGI("ShowLeaderboard");
    services()->Leaderboards().ShowUI(leaderboardId, std::move(callback));
}

// Returns a copy made under the lock, since the id is written from an SDK answer. Empty while
// signed out, and also after a sign-in until the player fetch has answered.
std::string GooglePlayManager::getPlayerId() {
    if (!isAuth()) return {};
    std::lock_guard lock(playerLock_);
    return _playerId;
}

void GooglePlayManager::setPlayerId(const std::string& id) {
    // Asked before taking the lock, so no SDK call runs under playerLock_. If the player has
    // signed out by the time the fetch answers, an empty id is stored.
    const bool authorised = isAuth();
    std::lock_guard lock(playerLock_);
    _playerId = authorised ? id : std::string();
}

void GooglePlayManager::shutdown() {
    std::unique_ptr<gpg::GameServices> dropped;
    {
        std::lock_guard lock(servicesLock_);
        dropped = std::move(game_services_);
        // Cleared before the destruction below, so handlers still finishing get null from
        // services() and return early.
        currentServices_.store(nullptr, std::memory_order_release);
    }
    // Destroying it finishes the SDK thread's work, whose handlers ask for the services:
    // so not under the lock.
    dropped.reset();
    // Comes last, so an id stored by a late handler during the destruction is wiped too.
    std::lock_guard lock(playerLock_);
    _playerId.clear();
}

// [SECTION] The activity's hooks

namespace {

// After a successful sign-in, ask for the player and keep the id.
void onAuthFinished(gpg::AuthOperation operation, gpg::AuthStatus status) {
    if (operation != gpg::AuthOperation::SIGN_IN) return;
    LOGI("gpg::AuthOperation::SIGN_IN");
    if (status != gpg::AuthStatus::VALID) return;
    LOGI("start get player");
    gpg::GameServices* services = GooglePlayManager::GetGameServices();
    if (services == nullptr) return;  // Dropped meanwhile (shutdown)
    // The answer comes later through the callback; its data is read only when the status is VALID,
    // and otherwise the stored id stays as it was.
    services->Players().FetchSelf([](const gpg::PlayerManager::FetchSelfResponse& response) {
        LOGI("FetchSelf end");
        if (response.status != gpg::ResponseStatus::VALID) return;
        LOGI("SUCCESS ALL GOOGLE PLAY");
        GooglePlayManager::setPlayerId(response.data.Id());
    });
}

}  // namespace

void GooglePlayManager::onActivityCreated(JNIEnv* env, jobject activity, jobject savedState) {
    // The SDK's Android support hears of the activity before the services object is built on it.
    gpg::AndroidSupport::OnActivityCreated(env, activity, savedState);
    gpg::AndroidPlatformConfiguration config;
    config.SetActivity(activity);
    InitServices(
        config, [](gpg::AuthOperation) {}, onAuthFinished);
}

// The sign-in screen reports back through the activity's result, so without this forwarding the
// SDK could not complete a sign-in begun by StartAuthorizationUI.
void GooglePlayManager::onActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                         jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}
