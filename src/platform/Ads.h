// The library's side of banners, front ads (interstitials) and rewarded videos.
#pragma once

#include <functional>
#include <string>

#include "util/Singleton.h"

enum class AdPosition : int { Bottom = 0, Top = 1 };

void createBanner(const std::string& adUnitId, AdPosition position);
void showBanner();
void hideBanner();
void createNativeExpressAdView(const std::string& adUnitId, AdPosition position);
void showNativeExpressAdView();
void hideNativeExpressAdView();
// Front ads: one pending check and one pending ad; a second request while one is
// pending is refused at once (false; 0 and "invalid_call"). Main thread only.
void checkFrontAd(std::function<void(bool)> callback);
void showFrontAd(std::function<void(int, const std::string&)> callback);
void callFrontAdCheckCallback(bool available);                   // The host's answer to the check
void callFrontAdCallback(int code, const std::string& message);  // The host's end of the ad

// The host's end of a rewarded video, on the main thread: the video callback of VLUnityAds.
void callVideoCallback(const std::string& placement, bool completed);

class VLUnityAds : public Singleton<VLUnityAds> {
  public:
    using VideoCallback = std::function<void(const std::string&, bool)>;
    VLUnityAds();
    ~VLUnityAds() override = default;
    bool checkUnityAds(const std::string& placement);
    void showUnityAds(const std::string& placement);
    void setVideoCallback(VideoCallback callback);
    void runVideoCallback(const std::string& placement, bool completed);
    void setVideoHideCallback(std::function<void()> callback);
    void runVideoHideCallback();
    void setActivityName(const std::string& name) { activityName = name; }
    [[nodiscard]] const std::string& getActivityName() const { return activityName; }

  private:
    std::string activityName;
    VideoCallback videoCallback;
    std::function<void()> videoHideCallback;
};
