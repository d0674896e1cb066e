// The services object, its builder and the achievement, leaderboard and player managers.
// Every request is judged when it is made (signed in or not) and answered on the
// services' own SDK thread.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "StandinState.h"
#include "Store.h"
#include "Worker.h"
#include "gpg/gpg.h"
#include "ox/DurableFile.h"

namespace gpg {

using detail::standinState;

struct GameServices::Impl {
    Impl(OnAuthActionStartedCallback onStarted, OnAuthActionFinishedCallback onFinished,
         const std::string& folder)
        : Impl(std::move(onStarted), std::move(onFinished), folder, detail::loadStore(folder)) {}

    // A store that is there but cannot be read is never written over: nothing is kept,
    // and the desktop hooks hear of it as of a failed save.
    Impl(OnAuthActionStartedCallback onStarted, OnAuthActionFinishedCallback onFinished,
         const std::string& folder, std::optional<detail::StoreData> loaded)
        : started(std::move(onStarted)),
          finished(std::move(onFinished)),
          storePath(loaded ? detail::storePathOf(folder) : std::string()),
          store(loaded.value_or(detail::StoreData{})) {
        if (!loaded) recordSave(false);
        // Written after every change, so the folder must be there.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }

    // Changes the store and hands a copy to the writer. SDK thread only.
    template <class Change>
    void updateStore(Change change) {
        std::lock_guard lock(storeMutex);
        change(store);
        if (!storePath.empty()) writer.post(storePath, [copy = store] { return detail::storeText(copy); });
    }

    // Keeps the outcome of the latest write of any store for the desktop hooks.
    static void recordSave(bool saved) {
        auto& state = standinState();
        std::lock_guard lock(state.mutex);
        state.lastSaveFailed = !saved;
    }

    // Records the transition in the process-wide count of signed-in services.
    void setAuthorised(bool value) {
        if (authorised.exchange(value) == value) return;
        auto& state = standinState();
        std::lock_guard lock(state.mutex);
        state.authorisedServices += value ? 1 : -1;
    }

    template <class Record>
    static void journal(Record record) {
        auto& state = standinState();
        std::lock_guard lock(state.mutex);
        record(state.journal);
    }

    void answerAuth(AuthOperation operation, AuthStatus status) const {
        if (finished) finished(operation, status);
    }

    const OnAuthActionStartedCallback started;
    const OnAuthActionFinishedCallback finished;
    const std::string storePath;  // Empty: nothing is kept
    std::mutex storeMutex;        // Guards store; held only briefly
    detail::StoreData store;
    std::atomic<bool> authorised{false};
    // Coalesces the writes of a burst of changes; whatever is pending is on disk before
    // the SDK thread counts as idle, so waitIdle() sees the store written.
    ox::durable::Writer writer{"the Play Games store"};
    detail::Worker worker{
        [this] { recordSave(writer.flush()); }};  // Last: its thread may use everything above
};

namespace {

// A screen "opens" only for a signed-in player; the answer comes from the SDK thread.
template <class Callback>
void showScreen(GameServices& services, const std::string& screen, Callback callback) {
    const bool open = services.IsAuthorized();
    if (open) GameServices::Impl::journal([&](standin::Journal& j) { j.shown.push_back(screen); });
    services.impl().worker.post([callback = std::move(callback), open] {
        if (callback) callback(open ? UIStatus::VALID : UIStatus::ERROR_NOT_AUTHORIZED);
    });
}

AchievementManager::FetchAllResponse achievementsOf(const detail::StoreData& store) {
    AchievementManager::FetchAllResponse response{ResponseStatus::VALID, {}};
    for (const auto& [id, record] : store.achievements) response.data.emplace_back(id, record.unlocked);
    return response;
}

}  // namespace

// [SECTION] GameServices and its builder

GameServices::Builder& GameServices::Builder::SetOnAuthActionStarted(OnAuthActionStartedCallback callback) {
    started_ = std::move(callback);
    return *this;
}

GameServices::Builder& GameServices::Builder::SetOnAuthActionFinished(OnAuthActionFinishedCallback callback) {
    finished_ = std::move(callback);
    return *this;
}

// The desktop has no activity to require: any configuration makes a services object.
std::unique_ptr<GameServices> GameServices::Builder::Create(const AndroidPlatformConfiguration& config) {
    return std::unique_ptr<GameServices>(new GameServices(started_, finished_));
}

GameServices::GameServices(OnAuthActionStartedCallback started, OnAuthActionFinishedCallback finished)
    : impl_(std::make_unique<Impl>(std::move(started), std::move(finished),
                                   [] {
                                       auto& state = standinState();
                                       std::lock_guard lock(state.mutex);
                                       return state.storeFolder;
                                   }())),
      achievements_(*this),
      leaderboards_(*this),
      players_(*this) {}

GameServices::~GameServices() {
    // Finish what was asked (so unlocks and scores reach the store) while every member
    // the tasks use is still alive.
    impl_->worker.stop();
    impl_->setAuthorised(false);
}

bool GameServices::IsAuthorized() const {
    return impl_->authorised;
}

void GameServices::StartAuthorizationUI() {
    bool succeeds = false;
    {
        auto& state = standinState();
        std::lock_guard lock(state.mutex);
        succeeds = state.signInSucceeds;
        ++state.journal.signInStarted;
    }
    // The outcome is decided at once, so a second sign-in asked for before the answer
    // arrives sees the same player state whatever the threads' timing; the handlers still
    // hear of it on the SDK's thread. A failed attempt leaves a signed-in player signed in.
    if (succeeds) impl_->setAuthorised(true);
    const bool authorised = impl_->authorised;
    impl_->worker.post([impl = impl_.get(), authorised] {
        if (impl->started) impl->started(AuthOperation::SIGN_IN);
        impl->answerAuth(AuthOperation::SIGN_IN,
                         authorised ? AuthStatus::VALID : AuthStatus::ERROR_NOT_AUTHORIZED);
    });
}

void GameServices::SignOut() {
    const bool wasSignedIn = impl_->authorised;
    impl_->setAuthorised(false);
    impl_->worker.post([impl = impl_.get(), wasSignedIn] {
        if (impl->started) impl->started(AuthOperation::SIGN_OUT);
        impl->answerAuth(AuthOperation::SIGN_OUT,
                         wasSignedIn ? AuthStatus::VALID : AuthStatus::ERROR_NOT_AUTHORIZED);
    });
}

// [SECTION] Achievements

void AchievementManager::Unlock(const std::string& achievementId) {
    if (!services_.IsAuthorized()) return;
    GameServices::Impl::journal([&](standin::Journal& j) { j.unlocked.push_back(achievementId); });
    auto* impl = &services_.impl();
    impl->worker.post([impl, achievementId] {
        impl->updateStore(
            [&](detail::StoreData& store) { store.achievements[achievementId].unlocked = true; });
    });
}

void AchievementManager::Increment(const std::string& achievementId, uint32_t steps) {
    if (!services_.IsAuthorized()) return;
    auto* impl = &services_.impl();
    impl->worker.post([impl, achievementId, steps] {
        impl->updateStore(
            [&](detail::StoreData& store) { store.achievements[achievementId].steps += steps; });
    });
}

void AchievementManager::ShowAllUI(ShowAllUICallback callback) {
    showScreen(services_, "achievements", std::move(callback));
}

AchievementManager::FetchAllResponse AchievementManager::FetchAllBlocking(Timeout timeout) {
    if (!services_.IsAuthorized()) return {ResponseStatus::ERROR_NOT_AUTHORIZED, {}};
    // Answered on the calling thread, which may be the SDK thread itself (an auth
    // handler); the local store answers well within any time-out.
    auto& impl = services_.impl();
    std::lock_guard lock(impl.storeMutex);
    return achievementsOf(impl.store);
}

void AchievementManager::FetchAll(DataSource source, FetchAllCallback callback) {
    const bool authorised = services_.IsAuthorized();
    auto* impl = &services_.impl();
    impl->worker.post([impl, authorised, callback = std::move(callback)] {
        if (!callback) return;
        if (!authorised) return callback({ResponseStatus::ERROR_NOT_AUTHORIZED, {}});
        FetchAllResponse response;
        {
            std::lock_guard lock(impl->storeMutex);
            response = achievementsOf(impl->store);
        }
        callback(response);
    });
}

// [SECTION] Leaderboards

void LeaderboardManager::SubmitScore(const std::string& leaderboardId, uint64_t score) {
    if (!services_.IsAuthorized()) return;
    GameServices::Impl::journal([&](standin::Journal& j) { j.submitted.emplace_back(leaderboardId, score); });
    auto* impl = &services_.impl();
    impl->worker.post([impl, leaderboardId, score] {
        impl->updateStore([&](detail::StoreData& store) {
            // The leaderboard keeps the player's best.
            auto [it, added] = store.bestScores.try_emplace(leaderboardId, score);
            if (!added && it->second < score) it->second = score;
        });
    });
}

void LeaderboardManager::ShowAllUI(ShowAllUICallback callback) {
    showScreen(services_, "leaderboards", std::move(callback));
}

void LeaderboardManager::ShowUI(const std::string& leaderboardId, ShowAllUICallback callback) {
    showScreen(services_, "leaderboard:" + leaderboardId, std::move(callback));
}

// [SECTION] Players

void PlayerManager::FetchSelf(FetchSelfCallback callback) {
    const bool authorised = services_.IsAuthorized();
    auto* impl = &services_.impl();
    impl->worker.post([impl, authorised, callback = std::move(callback)] {
        if (!callback) return;
        if (!authorised) return callback({ResponseStatus::ERROR_NOT_AUTHORIZED, Player()});
        Player self;
        {
            std::lock_guard lock(impl->storeMutex);
            self = Player(impl->store.playerId, impl->store.playerName);
        }
        callback({ResponseStatus::VALID, self});
    });
}

}  // namespace gpg
