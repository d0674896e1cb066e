// AdmobHelper: the fixed calls into the host activity.
#include "platform/AdmobHelper.h"

#include "platform/JniCall.h"

void AdmobHelper::openURL(const char* url) {
    if (url == nullptr) return;  // No link to open
    // The null check above must come first, because building a std::string from a null pointer is
    // undefined behaviour.
    callJniVoidMethod(AppActivityClassName, "openURL", std::string(url));
}

void AdmobHelper::changeReview() {
    callJniVoidMethod(AppActivityClassName, "changeReview");
}

std::string AdmobHelper::getLang() {
    const JniCallResult lang =
        callJniStaticMethod(AppActivityClassName, "getLang", JniResultKind::String, {});
    // Only a missing method gives "0"; an empty text from a method that was found is returned
    // empty.
    return lang.found ? lang.text : "0";
}

// Takes no callback, unlike showFrontAd, so the caller is not told when the ad ends.
void AdmobHelper::displayInterstitial() {
    callJniVoidMethod(AppActivityClassName, "displayInterstitial");
}

void AdmobHelper::videoShow() {
    callJniVoidMethod(AppActivityClassName, "videoShow");
}

void AdmobHelper::showAchievements() {
    callJniVoidMethod(AppActivityClassName, "showAchievements");
}

void AdmobHelper::gameOver() {
    callJniVoidMethod(AppActivityClassName, "gameOver");
}

void AdmobHelper::showLeaderBoard(int id) {
    callJniVoidMethod(AppActivityClassName, "showLeaderBoard", id);
}
