// The community SDK glue: calls into com/naver/cafe/CafeSdk and its listeners.
// The operations are host calls (JniCall.h), so the host journal records them; an
// operation whose method is missing does nothing. One listener of each kind is stored
// process-wide; the SDK's callbacks call it directly on the SDK's thread.
#pragma once

#include <string>

namespace cafe {

extern const std::string CafeSdkClassName;  // "com/naver/cafe/CafeSdk"

class CafeListener {
  public:
    virtual void onCafeSdkStarted() = 0;
    virtual void onCafeSdkStopped() = 0;
    virtual void onCafeSdkClickAppSchemeBanner(const std::string& appScheme) = 0;
    virtual void onCafeSdkJoined() = 0;
    virtual void onCafeSdkPostedArticle(int menuId, int imageCount, int videoCount) = 0;
    virtual void onCafeSdkPostedComment(int articleId) = 0;
    virtual void onCafeSdkDidVote(int articleId) = 0;
    virtual void onCafeSdkWidgetScreenshotClick() = 0;
    virtual void onCafeSdkOnRecordFinished(const std::string& fileUri) = 0;
    virtual ~CafeListener() = default;
};

class NaverIdLoginListener {
  public:
    virtual void onNaverIdLoggedIn(bool success) = 0;
    virtual ~NaverIdLoginListener() = default;
};

class NaverIdLoginGetProfileListener {
  public:
    virtual void onNaverIdProfileResult(std::string jsonString) = 0;
    virtual ~NaverIdLoginGetProfileListener() = default;
};

class RecordListener {
  public:
    virtual void onSDKRecordStart() = 0;
    virtual void onSDKRecordError(const std::string& errorMsg) = 0;
    virtual void onSDKRecordFinish(const std::string& uri) = 0;
    virtual void onSDKRecordFinishWithPreview() = 0;
    virtual ~RecordListener() = default;
};

class CafeSdk {
  public:
    static void initGlobal(const std::string& clientId, int communityId);
    static void setCafeListener(CafeListener* listener);  // Stored only; null removes it
    static CafeListener* getCafeListener();
    static void setRecordListener(RecordListener* listener);  // Stored only; null removes it
    static void startHome();
    static void startNotice();
    static void startEvent();
    static void startMenu();
    static void startProfile();
    static void startWrite();
    static void startArticle(int articleId);
    static void startImageWrite(const std::string& imageUri);
    static void startVideoWrite(const std::string& videoUri);
    static void setUseVideoRecord(bool use);
    static void setUseScreenShot(bool use);
};

class NaverIdLogin {
  public:
    static void login(NaverIdLoginListener* listener);  // Stores the listener, then asks
    static void logout();
    static bool isLogin();
    static void getProfile(NaverIdLoginGetProfileListener* listener);  // Stores the listener, then asks
};

class Statistics {
  public:
    static void sendNewUser(const std::string& gender, const std::string& age);
    static void sendPayUser(const std::string& productCode, double fee, const std::string& currency,
                            const std::string& gender, const std::string& age);
};

}  // namespace cafe
