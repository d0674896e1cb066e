// The game's thin wrapper over the Play Games SDK (all static). Every operation asks the
// SDK whether the player is signed in first; log lines go to the system log with the
// tag "Ruzaridero".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gpg/gpg.h"

class GooglePlayManager {
  public:
    static void InitServices(const gpg::AndroidPlatformConfiguration& config,
                             std::function<void(gpg::AuthOperation)> started,
                             std::function<void(gpg::AuthOperation, gpg::AuthStatus)> finished);
    static gpg::GameServices* GetGameServices();
    static bool isAuth();
    static void BeginUserInitiatedSignIn();
    static void startGooglePlayLogin();
    static void SignOut();
    static void startGooglePlayLogout();
    static void UnlockAchievement(const std::string& id);
    static void IncrementAchievement(const std::string& id, uint32_t steps);
    static void SubmitHighScore(const std::string& leaderboardId, uint64_t score);
    static void ShowAchievements(std::function<void(const gpg::UIStatus&)> callback);
    static void ShowLeaderboards(std::function<void(const gpg::UIStatus&)> callback);
    static void ShowLeaderboard(const std::string& leaderboardId,
                                std::function<void(const gpg::UIStatus&)> callback);
    static std::string getPlayerId();
    static void setPlayerId(const std::string& id);
    // Drops the services object (for tests and shutdown).
    static void shutdown();

    // The host activity's hooks: created (the services object and its sign-in handlers:
    // after a sign-in the player is fetched and kept) and a result.
    static void onActivityCreated(JNIEnv* env, jobject activity, jobject savedState);
    static void onActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                 jobject data);
    static constexpr const char* kLogTag = "Ruzaridero";  // Tag of every log line of the wrapper

  private:
    // The services object as the SDK threads may read it (the auth handlers run there).
    static gpg::GameServices* services();

    // Defined in GooglePlayManager.cpp, so that one library holds them.
    static std::unique_ptr<gpg::GameServices> game_services_;  // Null until the activity is created
    static std::string _playerId;                              // Signed-in player's id, or empty
    static std::mutex servicesLock_;                           // Guards game_services_ itself
    // The same pointer, read without the lock (every point scored asks for it); set
    // under the lock whenever game_services_ changes.
    static std::atomic<gpg::GameServices*> currentServices_;
    static std::mutex playerLock_;  // Guards _playerId
};
