package com.naver.cafe;

import kalvio.DesktopHost;

/**
 * Desktop stand-in of the community SDK's class. Its screens are outside this system:
 * every operation only logs a line (the library records the calls itself). The
 * callbacks are the library's natives; the two simulate methods call them from a new
 * SDK thread, as the SDK would.
 */
public final class CafeSdk {
    private CafeSdk() {}

    // [SECTION] Operations

    public static void initGlobal(String clientId, int communityId) {
        DesktopHost.log("community SDK set up for " + clientId + ", community " + communityId);
    }

    public static void startHome() {
        screen("home");
    }

    public static void startNotice() {
        screen("notice");
    }

    public static void startEvent() {
        screen("event");
    }

    public static void startMenu() {
        screen("menu");
    }

    public static void startProfile() {
        screen("profile");
    }

    public static void startWrite() {
        screen("article editor");
    }

    public static void startArticle(int articleId) {
        screen("article " + articleId);
    }

    public static void startImageWrite(String imageUri) {
        screen("article editor with the picture " + imageUri);
    }

    public static void startVideoWrite(String videoUri) {
        screen("article editor with the video " + videoUri);
    }

    public static void setUseVideoRecord(boolean use) {
        DesktopHost.log("community SDK video recording " + (use ? "on" : "off"));
    }

    public static void setUseScreenshot(boolean use) {
        DesktopHost.log("community SDK screenshot widget " + (use ? "on" : "off"));
    }

    public static void login() {
        screen("login");
    }

    public static void logout() {
        DesktopHost.log("community SDK logout");
    }

    public static boolean isLogin() {
        return false;
    }

    public static void getProfile() {
        screen("profile request");
    }

    public static void sendNewUser(String gender, String age) {
        DesktopHost.log("community SDK new user " + gender + " " + age);
    }

    public static void sendPayUser(String productCode, double fee, String currency, String gender, String age) {
        DesktopHost.log("community SDK paying user " + productCode + " " + fee + " " + currency);
    }

    // [SECTION] Callbacks into the library

    public static native void nativeOnSdkStarted();

    public static native void nativeOnSdkStopped();

    public static native void nativeOnClickAppSchemeBanner(String appScheme);

    public static native void nativeOnJoined();

    public static native void nativeOnPostedArticle(int menuId, int imageCount, int videoCount);

    public static native void nativeOnPostedComment(int articleId);

    public static native void nativeOnVoted(int articleId);

    public static native void nativeOnWidgetScreenshotClick();

    public static native void nativeOnRecordFinished(String fileUri);

    public static native void nativeOnLoggedIn(boolean success);

    public static native void nativeOnGetProfileResult(String jsonString);

    public static native void nativeOnStartRecord();

    public static native void nativeOnError();

    public static native void nativeOnFinishRecord(String fileUri);

    // [SECTION] Control by the launcher

    public static void simulateScreenshotClick() {
        DesktopHost.answerNow("cafe-sdk", CafeSdk::nativeOnWidgetScreenshotClick);
    }

    public static void simulateRecordFinished(String path) {
        DesktopHost.answerNow("cafe-sdk", () -> nativeOnRecordFinished(path));
    }

    private static void screen(String what) {
        DesktopHost.log("community SDK " + what + " (its screens are outside this system)");
    }
}
