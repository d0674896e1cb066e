// The engine's per-frame work at the game's size: 178 nodes with running actions (the
// layer, items, board squares and piece cells), the running-action sum the waiting
// states take every frame, offering a touch to a scene of some 300 listening nodes, and a
// touch among the game's few dozen listeners in a small and in a large scene.
#include <benchmark/benchmark.h>

#include "BenchDirector.h"
#include "CountedAllocations.h"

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

// A whole touch (began, three moves, ended) claimed by the bottom one of 40 listeners on
// windows and buttons two and three levels down, in a scene of range(0) nodes in all: the
// cost follows the listeners, not the scene, and a touch takes nothing from the heap.
void BM_TouchAmongListenersInAScene(benchmark::State& state) {
    ox::HeadlessBackend backend(ox::Size(1080.f, 1920.f));
    setUpDirector(backend);
    ox::Scene* scene = ox::Scene::create();
    ox::Director* director = ox::Director::getInstance();
    director->runWithScene(scene);
    ox::Node* layer = ox::Node::create();
    scene->addChild(layer);
    ox::EventDispatcher* dispatcher = director->getEventDispatcher();
    constexpr int kListeners = 40;
    for (int i = 0; i < kListeners; ++i) {
        ox::Node* window = ox::Node::create();
        layer->addChild(window, i % 7 - 2);
        ox::Node* button = ox::Node::create();
        window->addChild(button, i % 2);
        auto* listener = ox::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [i](ox::Touch*, ox::Event*) { return i == 0; };
        listener->onTouchMoved = [](ox::Touch*, ox::Event*) {};
        listener->onTouchEnded = [](ox::Touch*, ox::Event*) {};
        dispatcher->addEventListenerWithSceneGraphPriority(listener, i % 3 ? button : window);
    }
    for (long i = 3 * kListeners; i < state.range(0); ++i) layer->addChild(ox::Node::create(), int(i % 5));
    const auto touch = [director] {
        director->touchBegan(0, {100.f, 100.f});
        for (int k = 0; k < 3; ++k) director->touchMoved(0, {100.f + float(k), 100.f});
        director->touchEnded(0, {104.f, 100.f});
    };
    touch();  // The free lists fill once
    const unsigned long before = oxbench::allocationsSoFar();
    for (auto _ : state) touch();
    state.counters["allocations_per_touch"] =
        double(oxbench::allocationsSoFar() - before) / double(state.iterations());
    ox::Director::reset();
}
BENCHMARK(BM_TouchAmongListenersInAScene)->Arg(200)->Arg(20000);

}  // namespace
