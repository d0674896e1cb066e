// CommunityPanel: the community SDK's side of the game - the title's community button opens
// the community's home; the SDK's listener calls come here (the screenshot for the article
// editor, the forwarding of finished recordings). The layer registers it when it builds
// the title and it unregisters itself when it goes.
#pragma once

#include <string>

#include "ox/ox.h"
#include "platform/CafeSdk.h"

class CommunityPanel : public cafe::CafeListener,
                       public cafe::NaverIdLoginListener,
                       public cafe::NaverIdLoginGetProfileListener,
                       public cafe::RecordListener {
  public:
    CommunityPanel() = default;
    CommunityPanel(const CommunityPanel&) = delete;
    CommunityPanel& operator=(const CommunityPanel&) = delete;
    ~CommunityPanel() override;

    void start();                               // The SDK initialised, this panel its listener
    static void menuCallback(ox::Ref* sender);  // The community button (tag 0) opens the home

    void onCafeSdkStarted() override {}
    void onCafeSdkStopped() override {}
    void onCafeSdkClickAppSchemeBanner(const std::string&) override {}
    void onCafeSdkJoined() override {}
    void onCafeSdkPostedArticle(int, int, int) override {}
    void onCafeSdkPostedComment(int) override {}
    void onCafeSdkDidVote(int) override {}
    void onCafeSdkWidgetScreenshotClick() override;  // From the SDK's thread: the capture is posted
    void onCafeSdkOnRecordFinished(const std::string& fileUri) override;
    // The login, profile and record listeners (the game registers none of them)
    void onNaverIdLoggedIn(bool) override {}
    void onNaverIdProfileResult(std::string) override {}
    void onSDKRecordStart() override {}
    void onSDKRecordError(const std::string&) override {}
    void onSDKRecordFinish(const std::string& uri) override;
    void onSDKRecordFinishWithPreview() override {}

  private:
    static void saveScreenshotForCafe();  // The main-thread half of the screenshot request
};
