// The library's side of banners, front ads and rewarded videos. The pending callbacks
// and VLUnityAds are touched on the main thread only; host answers are posted there.
#include "platform/Ads.h"

#include <utility>

#include "platform/JniCall.h"

namespace {

std::function<void(bool)> pendingFrontAdCheck;                // Empty when no check is pending
std::function<void(int, const std::string&)> pendingFrontAd;  // Empty when no front ad is pending

}  // namespace

// [SECTION] Banner and native express view

void createBanner(const std::string& adUnitId, AdPosition position) {
    callJniVoidMethod(VLAdmobClassName, "createBanner", adUnitId, static_cast<int>(position));
}

void showBanner() {
    callJniVoidMethod(VLAdmobClassName, "showBanner");
}

void hideBanner() {
    callJniVoidMethod(VLAdmobClassName, "hideBanner");
}

void createNativeExpressAdView(const std::string& adUnitId, AdPosition position) {
    callJniVoidMethod(VLAdmobClassName, "createNativeExpressAdView", adUnitId, static_cast<int>(position));
}

void showNativeExpressAdView() {
    callJniVoidMethod(VLAdmobClassName, "showNativeExpressAdView");
}

void hideNativeExpressAdView() {
    callJniVoidMethod(VLAdmobClassName, "hideNativeExpressAdView");
}

// [SECTION] Front ads

void checkFrontAd(std::function<void(bool)> callback) {
    // A check already pending refuses this one and stays as it is
    if (pendingFrontAdCheck) {
        if (callback) callback(false);
        return;
    }
    // Keep the callback for the host's answer and ask
    pendingFrontAdCheck = std::move(callback);
    callJniVoidMethod(_activityName, "checkFrontAd");
}

void callFrontAdCheckCallback(bool available) {
    // An answer with nothing pending is dropped
    if (!pendingFrontAdCheck) return;
    pendingFrontAdCheck(available);
    pendingFrontAdCheck = nullptr;
}

void showFrontAd(std::function<void(int, const std::string&)> callback) {
    // A front ad already pending refuses this one
    if (pendingFrontAd) {
        if (callback) callback(0, "invalid_call");
        return;
    }
    // Keep the callback for the end of the ad and show it
    pendingFrontAd = std::move(callback);
    callJniVoidMethod(_activityName, "displayInterstitial");
}

void callFrontAdCallback(int code, const std::string& message) {
    // An answer with nothing pending is dropped
    if (!pendingFrontAd) return;
    pendingFrontAd(code, message);
    pendingFrontAd = nullptr;
}

// [SECTION] VLUnityAds

VLUnityAds::VLUnityAds() : activityName("com/tolvane/oxbow/BlocksActivity") {}

bool VLUnityAds::checkUnityAds(const std::string& placement) {
    return callJniBoolMethod(activityName, "checkUnityAds", placement);
}

void VLUnityAds::showUnityAds(const std::string& placement) {
    callJniVoidMethod(activityName, "showUnityAds", placement);
}

void VLUnityAds::setVideoCallback(VideoCallback callback) {
    videoCallback = std::move(callback);
}

void callVideoCallback(const std::string& placement, bool completed) {
    VLUnityAds::getInstance()->runVideoCallback(placement, completed);
}

void VLUnityAds::runVideoCallback(const std::string& placement, bool completed) {
    if (!videoCallback) return;
    // Run on copies: the handler may install another callback while it runs
    const std::string placementCopy = placement;
    const VideoCallback handler = videoCallback;
    handler(placementCopy, completed);
}

void VLUnityAds::setVideoHideCallback(std::function<void()> callback) {
    videoHideCallback = std::move(callback);
}

void VLUnityAds::runVideoHideCallback() {
    if (!videoHideCallback) return;
    const std::function<void()> handler = videoHideCallback;
    handler();
}
