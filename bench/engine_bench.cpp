// The engine's per-frame work at the game's size: 178 nodes with running actions (the
// layer, items, board squares and piece cells), the running-action sum the waiting
// states take every frame, and offering a touch to a scene of some 300 listening nodes.
#include <benchmark/benchmark.h>

#include "BenchDirector.h"

namespace {

constexpr int kWatched = 178;

using oxbench::setUpDirector;

void BM_FrameWith178AnimatedNodes(benchmark::State& state) {
    ox::HeadlessBackend backend(ox::Size(1080.f, 1920.f));
    setUpDirector(backend);
    ox::Scene* scene = ox::Scene::create();
    ox::Director::getInstance()->runWithScene(scene);
    std::vector<ox::Node*> watched;
    for (int i = 0; i < kWatched; ++i) {
        ox::Node* node = ox::LayerColor::create({10, 20, 30, 255}, 46.f, 46.f);
        node->setPosition(float(i % 10) * 50.f, float(i / 10) * 50.f);
        scene->addChild(node, i % 3);
        node->runAction(ox::RepeatForever::create(ox::Sequence::create(
            {ox::DelayTime::create(0.1f),
             ox::Spawn::create({ox::ScaleTo::create(0.2f, 0.f), ox::RotateTo::create(0.2f, 720.f),
                                ox::FadeOut::create(0.2f)}),
             ox::CallFunc::create([] {}), ox::ScaleTo::create(0.1f, 1.f), ox::FadeIn::create(0.1f)})));
        watched.push_back(node);
    }
    for (auto _ : state) {
        ox::Director::getInstance()->mainLoop(1.f / 60.f);
        int running = 0;
        for (ox::Node* node : watched) running += node->getNumberOfRunningActions();
        benchmark::DoNotOptimize(running);
    }
    ox::Director::reset();
}
BENCHMARK(BM_FrameWith178AnimatedNodes);

void BM_TouchOfferedTo300Listeners(benchmark::State& state) {
    ox::HeadlessBackend backend(ox::Size(1080.f, 1920.f));
    setUpDirector(backend);
    ox::Scene* scene = ox::Scene::create();
    ox::Director::getInstance()->runWithScene(scene);
    ox::EventDispatcher* dispatcher = ox::Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < 300; ++i) {
        ox::Node* node = ox::Node::create();
        scene->addChild(node, i % 5);
        auto* listener = ox::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](ox::Touch*, ox::Event*) { return false; };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    for (auto _ : state) {
        ox::Director::getInstance()->touchBegan(0, {100.f, 100.f});
        ox::Director::getInstance()->touchEnded(0, {100.f, 100.f});
    }
    ox::Director::reset();
}
BENCHMARK(BM_TouchOfferedTo300Listeners);

}  // namespace
