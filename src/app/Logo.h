// Logo: the splash layer. The brand image on white, then the game scene is pushed.
#pragma once

#include "ox/ox.h"

class Logo : public ox::Layer {
  public:
    static ox::Scene* createScene();  // A scene holding one Logo (z-order 0, tag 0)
    static Logo* create();            // Autoreleased; null when the layer cannot be set up
    ~Logo() override;
    bool init() override;
    void CreateGameScene();  // The splash content and the timed switch to the game scene

    ox::Size visibleSize;

  protected:
    Logo();
};
