// The play screen as the benchmarks draw it: a background, the 100 board squares (a
// clearing wave turning and shrinking a row and a column of them), three tray pieces,
// turned item buttons, labels and a half-transparent veil, about 200 draw commands.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchDirector.h"
#include "backend/headless/HeadlessBackend.h"
#include "ox/Director.h"
#include "ox/Node.h"
#include "ox/Sprite.h"
#include "render/Rasterizer.h"

namespace oxbench {

constexpr float kDesignW = 809.f;
constexpr float kDesignH = 1439.f;

// A picture with a soft round corner, so the edges go through the blending path.
inline std::string writeSquare(const std::string& dir, const std::string& name, int side, ox::Color4B color) {
    ox::Image img;
    img.width = img.height = side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool corner = (x < 3 || x >= side - 3) && (y < 3 || y >= side - 3);
            img.rgba.insert(img.rgba.end(), {color.r, color.g, color.b, uint8_t(corner ? 90 : 255)});
        }
    }
    const std::string path = dir + "/" + name;
    ox::render::encodePng(path, img, true);
    return path;
}

class PlayScene {
  public:
    PlayScene() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "play_scene_XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        setUpDirector(backend_);
        ox::Director* director = ox::Director::getInstance();
        ox::Scene* scene = ox::Scene::create();
        director->runWithScene(scene);

        ox::Sprite* background = ox::Sprite::create(writeSquare(dir_, "bg.png", 256, {40, 50, 70, 255}));
        background->setPosition(kDesignW / 2, kDesignH / 2);
        background->setScale(kDesignW / 256.f, kDesignH / 256.f);
        scene->addChild(background);

        const std::string cell = writeSquare(dir_, "cell.png", 62, {230, 120, 40, 255});
        const float originX = kDesignW / 2 - 341.f;
        for (int x = 0; x < 10; ++x) {
            for (int y = 0; y < 10; ++y) {
                ox::Sprite* s = ox::Sprite::create(cell);
                s->setPosition(originX + 31 + 70 * x, 409 + 31 + 69 * y);
                if (x == 4 || y == 6) {
                    // Mid-wave: the cleared line's squares turn and shrink.
                    s->setRotation(float(x + y) * 17.f);
                    s->setScale(0.4f + 0.05f * float((x + y) % 10));
                    wave_.push_back(s);
                }
                scene->addChild(s);
            }
        }
        // Three pieces of up to 25 cells, and the item buttons.
        for (int slot = 0; slot < 3; ++slot) {
            for (int i = 0; i < 25; ++i) {
                ox::Sprite* s = ox::Sprite::create(cell);
                s->setPosition(150.f + 250.f * slot + 30.f * (i % 5), 180.f + 30.f * (i / 5));
                s->setScale(0.45f);
                scene->addChild(s);
            }
        }
        const std::string button = writeSquare(dir_, "button.png", 120, {90, 200, 120, 255});
        for (int i = 0; i < 20; ++i) {
            ox::Sprite* s = ox::Sprite::create(button);
            s->setPosition(80.f + 35.f * i, 1250.f);
            s->setRotation(float(i) * 9.f);
            scene->addChild(s);
        }
        for (int i = 0; i < 3; ++i) {
            ox::Label* label = ox::Label::createWithTTF(
                "Score 12345", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 48.f);
            label->setPosition(kDesignW / 2, 1350.f - 60.f * i);
            scene->addChild(label);
        }
        ox::LayerColor* veil = ox::LayerColor::create({255, 255, 255, 255}, kDesignW, kDesignH);
        veil->setOpacity(150);
        scene->addChild(veil);
        director->buildDrawList(list_);
    }
    ~PlayScene() {
        ox::Director::reset();
        std::filesystem::remove_all(dir_);
    }
    [[nodiscard]] const ox::DrawList& list() const { return list_; }
    // The wave's next frame: its squares turn a little further and shrink, as the clearing
    // wave's do from one frame to the next, and the draw list is made again.
    void advanceWave() {
        for (ox::Sprite* s : wave_) {
            s->setRotation(s->getRotation() + 7.f);
            s->setScale(s->getScale() > 0.45f ? s->getScale() - 0.02f : 0.85f);
        }
        ox::Director::getInstance()->buildDrawList(list_);
    }

  private:
    std::string dir_;
    ox::HeadlessBackend backend_{ox::Size(450, 800)};
    ox::DrawList list_;
    std::vector<ox::Sprite*> wave_;
};

}  // namespace oxbench
