// Our stand-in for the small part of the Play Games C++ SDK that the game uses. It keeps
// the player's achievements and scores in a local store and answers from its own
// threads, as the real service would. Desktop hooks live in gpg/standin.h.
#pragma once

#include <jni.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gpg {

using Timeout = std::chrono::milliseconds;

enum class AuthOperation : int32_t { SIGN_IN = 1, SIGN_OUT = 2 };
// Errors are negative and successes positive, but callers test with IsSuccess, which here accepts
// VALID alone.
enum class AuthStatus : int32_t {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
};
enum class UIStatus : int32_t {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
    ERROR_CANCELED = -6,
};
enum class ResponseStatus : int32_t {
    VALID = 1,
    // Counts as a success in IsSuccess, so a direct comparison with VALID would wrongly reject it.
    VALID_BUT_STALE = 2,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
};
enum class DataSource : int32_t { CACHE_OR_NETWORK = 1, NETWORK_ONLY = 2 };

bool IsSuccess(AuthStatus status);
bool IsSuccess(UIStatus status);
bool IsSuccess(ResponseStatus status);

class AndroidPlatformConfiguration {
  public:
    AndroidPlatformConfiguration& SetActivity(jobject activity);
    // Builder::Create does not check this: a null activity still yields a services object.
    [[nodiscard]] bool Valid() const { return activity_ != nullptr; }
    [[nodiscard]] jobject activity() const { return activity_; }

  private:
    jobject activity_ = nullptr;
};

class AndroidInitialization {
  public:
    static void JNI_OnLoad(JavaVM* vm);
};

class AndroidSupport {
  public:
    static void OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState);
    static void OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                 jobject data);
};

class Player {
  public:
    Player() = default;
    explicit Player(std::string id, std::string name = {}) : id_(std::move(id)), name_(std::move(name)) {}
    [[nodiscard]] const std::string& Id() const { return id_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    // A default Player, as FetchSelf hands over with ERROR_NOT_AUTHORIZED, has an empty id and is
    // not valid.
    [[nodiscard]] bool Valid() const { return !id_.empty(); }

  private:
    std::string id_, name_;
};

class Achievement {
  public:
    Achievement() = default;
    Achievement(std::string id, bool unlocked) : id_(std::move(id)), unlocked_(unlocked) {}
    [[nodiscard]] const std::string& Id() const { return id_; }
    [[nodiscard]] bool Unlocked() const { return unlocked_; }

  private:
    std::string id_;
    bool unlocked_ = false;
};

class GameServices;

class AchievementManager {
  public:
    struct FetchAllResponse {
        ResponseStatus status;
        std::vector<Achievement> data;
    };
    using FetchAllCallback = std::function<void(const FetchAllResponse&)>;
    using ShowAllUICallback = std::function<void(const UIStatus&)>;

    // Dropped without an answer unless signed in at the call. Otherwise it is journalled at once,
    // and the store changes later on the SDK thread; repeating it leaves the flag set.
    void Unlock(const std::string& achievementId);
    // Adds to the stored steps and leaves the unlocked flag alone: calls with 3 and then 4 raise
    // the count by 7 and unlock nothing.
    void Increment(const std::string& achievementId, uint32_t steps);
    void ShowAllUI(ShowAllUICallback callback);
    // Reads the store under its lock on the calling thread, bypassing the worker, so an Unlock
    // made just before may not show yet. The timeout is not consulted.
    FetchAllResponse FetchAllBlocking(Timeout timeout);
    // Sign-in is judged at the call, but the achievements are read when the task runs. The
    // callback runs after the store's lock is released, so it may call FetchAllBlocking.
    void FetchAll(DataSource source, FetchAllCallback callback);

  private:
    friend class GameServices;
    explicit AchievementManager(GameServices& services) : services_(services) {}
    GameServices& services_;
};

class LeaderboardManager {
  public:
    using ShowAllUICallback = std::function<void(const UIStatus&)>;
    // The store keeps the highest score: 120, then 90, then 150 leaves 120, 120, 150, while the
    // journal records all three.
    void SubmitScore(const std::string& leaderboardId, uint64_t score);
    void ShowAllUI(ShowAllUICallback callback);
    void ShowUI(const std::string& leaderboardId, ShowAllUICallback callback);

  private:
    friend class GameServices;
    explicit LeaderboardManager(GameServices& services) : services_(services) {}
    GameServices& services_;
};

class PlayerManager {
  public:
    struct FetchSelfResponse {
        ResponseStatus status;
        Player data;
    };
    using FetchSelfCallback = std::function<void(const FetchSelfResponse&)>;
    void FetchSelf(FetchSelfCallback callback);

  private:
    friend class GameServices;
    explicit PlayerManager(GameServices& services) : services_(services) {}
    GameServices& services_;
};

class GameServices {
  public:
    using OnAuthActionStartedCallback = std::function<void(AuthOperation)>;
    using OnAuthActionFinishedCallback = std::function<void(AuthOperation, AuthStatus)>;

    class Builder {
      public:
        Builder& SetOnAuthActionStarted(OnAuthActionStartedCallback callback);
        Builder& SetOnAuthActionFinished(OnAuthActionFinishedCallback callback);
        // Copies the handlers, so the builder can be used again. The store folder is read here;
        // setting it later does not affect this object.
        std::unique_ptr<GameServices> Create(const AndroidPlatformConfiguration& config);

      private:
        OnAuthActionStartedCallback started_;
        OnAuthActionFinishedCallback finished_;
    };

    // Defined where Impl is complete, as unique_ptr needs to delete it.
    ~GameServices();
    // The managers hold a reference to their GameServices, so a copy's managers would still act on
    // the original.
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    [[nodiscard]] bool IsAuthorized() const;
    // IsAuthorized already reflects the outcome on return; the handlers hear of it later. A failed
    // attempt while signed in reports VALID, since the player stays signed in.
    void StartAuthorizationUI();
    // The finished handler gets ERROR_NOT_AUTHORIZED when nobody was signed in.
    void SignOut();
    AchievementManager& Achievements() { return achievements_; }
    LeaderboardManager& Leaderboards() { return leaderboards_; }
    PlayerManager& Players() { return players_; }

    // Public so that the managers and the source file's helpers can reach the worker and store.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    GameServices(OnAuthActionStartedCallback started, OnAuthActionFinishedCallback finished);
    std::unique_ptr<Impl> impl_;
    AchievementManager achievements_;
    LeaderboardManager leaderboards_;
    PlayerManager players_;
};

}  // namespace gpg
