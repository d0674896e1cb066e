// Fixed calls into the host activity.
#pragma once

#include <string>

class AdmobHelper {
  public:
    static void openURL(const char* url);
    static void changeReview();
    static std::string getLang();  // "0" when the host lacks the method
    static void displayInterstitial();
    static void videoShow();
    static void showAchievements();
    static void gameOver();
    static void showLeaderBoard(int id);
    static void showAd() {}
    static void hideAd() {}
    static void reLoad() {}
    static void achieveUnlock(int) {}
};
