// The real game on a headless backend of the given size, in a scratch folder of its own,
// its title running: the engine set up as the launcher's headless mode sets it up. When it
// goes, the settings are written out, the director is reset and the folder is removed.
#pragma once

#include "HeadlessGame.h"
#include "ScratchDir.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/TitleMain.h"
#include "ox/ox.h"

namespace oxbench {

class HeadlessTitle {
  public:
    explicit HeadlessTitle(ox::Size frameSize) : backend_(frameSize) {
        oxtest::setUpHeadlessEngine(backend_, scratch_.path());
        ox::Scene* scene = ox::Scene::create();
        layer_ = TitleMain::create();
        scene->addChild(layer_);
        ox::Director::getInstance()->runWithScene(scene);
    }
    ~HeadlessTitle() {
        ox::Settings::getInstance()->flush();
        ox::Director::reset();
    }
    HeadlessTitle(const HeadlessTitle&) = delete;
    HeadlessTitle& operator=(const HeadlessTitle&) = delete;

    [[nodiscard]] TitleMain* layer() const { return layer_; }
    [[nodiscard]] std::string file(const std::string& name) const { return scratch_.file(name); }

  private:
    oxtest::ScratchDir scratch_;  // Declared first: removed after the director lets go of it
    ox::HeadlessBackend backend_;
    TitleMain* layer_ = nullptr;
};

}  // namespace oxbench
