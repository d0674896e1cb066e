// The shape and dealing tables through the game's own loaders: the input is a dealing
// weight sheet (16-bit length first) and a shape table, put where the game looks for
// "DataSheet/blockRate.dat" and "BlockTable.txt". The game layer reloads both and deals
// from them twice, as the first game does.
#include <cstdlib>

#include "FuzzSupport.h"
#include "HeadlessGame.h"
#include "game/TitleMain.h"

namespace {

TitleMain* game() {
    static ox::HeadlessBackend backend({809.f, 1439.f});
    static TitleMain* layer = [] {
        const auto scratch = oxfuzz::scratchFolder();
        oxtest::setUpHeadlessEngine(backend, scratch.string());
        TitleMain* created = TitleMain::create();
        if (!created) std::abort();
        created->retain();
        // The fuzzed tables are found before the real assets.
        ox::FileUtils::getInstance()->addSearchPath((scratch / "tables").string());
        return created;
    }();
    return layer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TitleMain* layer = game();
    const auto [rates, shapes] = oxfuzz::splitInput(data, size);
    const auto tables = oxfuzz::scratchFolder() / "tables";
    oxfuzz::writeFile(tables / "DataSheet" / "blockRate.dat", rates);
    oxfuzz::writeFile(tables / "BlockTable.txt", shapes);

    layer->model().setShapes({});
    layer->GetBlockData();
    layer->model().setRates({});
    layer->initRate();
    if (layer->model().rates().size() != 6) std::abort();

    layer->model().setTitleDealDone(true);
    layer->setTutorialDone(true);
    layer->model().setDealCount(0);
    for (int deal = 0; deal < 2; ++deal) {
        layer->CreateNewBlock();
        for (int p = 0; p < 3; ++p)
            if (layer->model().offer(p).shape < 0 || layer->model().offer(p).shape > 18) std::abort();
    }
    // One frame: the cells the deals replaced leave the layer, as they do in the game.
    ox::Director* director = ox::Director::getInstance();
    director->mainLoop(director->getAnimationInterval());
    return 0;
}
