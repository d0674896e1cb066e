// CommunityPanel: the community button and the SDK's listener calls.
#include "game/screens/CommunityPanel.h"

#include "blocks_settings.h"

CommunityPanel::~CommunityPanel() {
    // The community SDK must not call a listener that is gone
    if (cafe::CafeSdk::getCafeListener() == this) cafe::CafeSdk::setCafeListener(nullptr);
}

void CommunityPanel::start() {
    cafe::CafeSdk::initGlobal(settings::CAFE_CLIENT_ID, settings::CAFE_COMMUNITY_ID);
    cafe::CafeSdk::setCafeListener(this);
}

void CommunityPanel::menuCallback(ox::Ref* sender) {
    auto* button = dynamic_cast<ox::Node*>(sender);
    if (button == nullptr) return;
    // Tag 0 is the community button: open the community's home
    if (button->getTag() == 0) cafe::CafeSdk::startHome();
}

// ---------------------------------------------------------------------------
// CommunityPanel::onCafeSdkWidgetScreenshotClick
// ---------------------------------------------------------------------------
// Comes on the SDK's thread; drawing the scene belongs to the main thread.
void CommunityPanel::onCafeSdkWidgetScreenshotClick() {
    ox::MainThread::post([] { saveScreenshotForCafe(); });
}

// ---------------------------------------------------------------------------
// CommunityPanel::saveScreenshotForCafe
// ---------------------------------------------------------------------------
void CommunityPanel::saveScreenshotForCafe() {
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

// Only forwards the path, so it calls the SDK from its own thread.
void CommunityPanel::onCafeSdkOnRecordFinished(const std::string& fileUri) {
    cafe::CafeSdk::startVideoWrite(fileUri);
}

void CommunityPanel::onSDKRecordFinish(const std::string& uri) {
    cafe::CafeSdk::startVideoWrite(uri);
}
