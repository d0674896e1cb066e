// Logo: the splash content and its timing (3.35 s from start to the game scene).
#include "app/Logo.h"

#include "game/TitleMain.h"
#include "util/Autorelease.h"

namespace {

// A white square far larger than any screen.
ox::LayerColor* whiteCover() {
    ox::LayerColor* white = ox::LayerColor::create(ox::Color4B(255, 255, 255, 255), 10000.f, 10000.f);
    white->setPosition(-2000.f, -3000.f);
    return white;
}

}  // namespace

Logo::Logo() : visibleSize(ox::Director::getInstance()->getVisibleSize()) {}

Logo::~Logo() = default;

ox::Scene* Logo::createScene() {
    ox::Scene* scene = ox::Scene::create();
    if (Logo* layer = Logo::create()) scene->addChild(layer, 0, 0);
    return scene;
}

Logo* Logo::create() {
    auto* layer = new Logo();
    return autoreleasedIf(layer, layer->init());
}

bool Logo::init() {
    const bool ok = ox::Layer::init();
    if (ok) CreateGameScene();
    return ok;
}

void Logo::CreateGameScene() {
    // The brand image
    ox::Sprite* brand = ox::Sprite::create("bi.png");
    brand->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    brand->setScale(0.8f);
    addChild(brand, 0);

    // The white background
    addChild(whiteCover(), -2);

    // The cover, in a container drawn above the image
    ox::Node* container = ox::Node::create();
    addChild(container, 0);
    ox::LayerColor* cover = whiteCover();
    container->addChild(cover, -2);

    // Reveal the image, cover it again, then bring up the game
    cover->runAction(ox::Sequence::create({
        ox::FadeOut::create(0.75f),
        ox::DelayTime::create(0.5f),
        ox::FadeIn::create(2.0f),
        ox::DelayTime::create(0.1f),
        ox::CallFunc::create([] { ox::Director::getInstance()->pushScene(TitleMain::createScene()); }),
        ox::RemoveSelf::create(true),
    }));
}
