// TitleMain: the community features - the community button, the SDK's listener calls,
// the screenshot for the article editor and the forwarding of finished recordings.
#include "game/TitleMain.h"

// ---------------------------------------------------------------------------
// TitleMain::menuCallback
// ---------------------------------------------------------------------------
void TitleMain::menuCallback(ox::Ref* sender) {
    auto* button = dynamic_cast<ox::Node*>(sender);
    if (button == nullptr) return;
    // Tag 0 is the community button: open the community's home
    if (button->getTag() == 0) cafe::CafeSdk::startHome();
}

// [SECTION] cafe::CafeListener

void TitleMain::onCafeSdkStarted() {}

void TitleMain::onCafeSdkStopped() {}

void TitleMain::onCafeSdkClickAppSchemeBanner(const std::string& appScheme) {}

void TitleMain::onCafeSdkJoined() {}

void TitleMain::onCafeSdkPostedArticle(int menuId, int imageCount, int videoCount) {}

void TitleMain::onCafeSdkPostedComment(int articleId) {}

void TitleMain::onCafeSdkDidVote(int articleId) {}

// ---------------------------------------------------------------------------
// TitleMain::onCafeSdkWidgetScreenshotClick
// ---------------------------------------------------------------------------
// Comes on the SDK's thread; drawing the scene belongs to the main thread. The layer
// lives for the rest of the process, so the posted work may keep this pointer.
void TitleMain::onCafeSdkWidgetScreenshotClick() {
    ox::MainThread::post([this] { saveScreenshotForCafe(); });
}

// ---------------------------------------------------------------------------
// TitleMain::saveScreenshotForCafe
// ---------------------------------------------------------------------------
void TitleMain::saveScreenshotForCafe() {
    ox::Director* director = ox::Director::getInstance();
    ox::Scene* scene = director->getRunningScene();
    ox::GLView* view = director->getOpenGLView();
    if (scene == nullptr || view == nullptr) return;

    // A render target of the window size, placed at its centre
    const ox::Size frame = view->getFrameSize();
    ox::RenderTarget* target =
        ox::RenderTarget::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
    if (target == nullptr) return;  // No window to capture
    target->setPosition(frame.width / 2, frame.height / 2);

    // Draw the running scene into it
    target->begin();
    target->drawNode(scene);
    target->end();

    // Save it with alpha; once written, open the article editor with the picture.
    // When saving fails the callback does not run and nothing more happens.
    target->saveToFile("captured_image.png", true, [](ox::RenderTarget*, const std::string& fullPath) {
        cafe::CafeSdk::startImageWrite(fullPath);
    });
}

// ---------------------------------------------------------------------------
// TitleMain::onCafeSdkOnRecordFinished
// ---------------------------------------------------------------------------
// Only forwards the path, so it calls the SDK from its own thread.
void TitleMain::onCafeSdkOnRecordFinished(const std::string& fileUri) {
    cafe::CafeSdk::startVideoWrite(fileUri);
}

// [SECTION] The login, profile and record listeners (the layer registers none of them)

void TitleMain::onNaverIdLoggedIn(bool success) {}

void TitleMain::onNaverIdProfileResult(std::string jsonString) {}

void TitleMain::onSDKRecordStart() {}

void TitleMain::onSDKRecordError(const std::string& errorMsg) {}

void TitleMain::onSDKRecordFinish(const std::string& uri) {
    cafe::CafeSdk::startVideoWrite(uri);
}

void TitleMain::onSDKRecordFinishWithPreview() {}
