// The main-thread queue: many posting threads at once, order per poster, and closures
// posted while draining waiting for the next drain.
#include <atomic>
#include <thread>
#include <vector>

#include "EngineFixture.h"

namespace {

using namespace ox;

class MainThreadTest : public oxtest::EngineTest {};

TEST_F(MainThreadTest, ClosuresFromManyThreadsAllRunInTheirPostingOrder) {
    constexpr int kThreads = 8;
    constexpr int kEach = 5000;
    // Each poster has a row of its own, so order is checked within a poster and not between
    // posters.
    std::vector<std::vector<int>> seen(kThreads);  // Touched only by the draining thread
    // Holds the posters back until all of them exist, so that their posts overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) MainThread::post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    go = true;
    // Drain while the others are still posting.
    size_t total = 0;
    // Ends once 8 x 5000 = 40000 closures have run; a lost closure would keep it looping.
    while (total < size_t(kThreads) * kEach) {
        MainThread::drain();
        total = 0;
        for (const auto& s : seen) total += s.size();
    }
    for (std::thread& p : posters) p.join();
    EXPECT_EQ(MainThread::pending(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kEach)) << "thread " << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(MainThreadTest, ClosuresPostedWhileDrainingRunInTheNextFrame) {
    runScene();
    std::vector<unsigned long> ranIn;
    MainThread::post([&] {
        ranIn.push_back(director()->getTotalFrames());
        MainThread::post([&] { ranIn.push_back(director()->getTotalFrames()); });
    });
    frames(1);
    // The first frame still counts as 0 while its closures run. The inner closure is queued during
    // that drain, stays pending, and records 1 in the second frame.
    EXPECT_EQ(ranIn, (std::vector<unsigned long>{0}));
    EXPECT_EQ(MainThread::pending(), 1u);
    frames(1);
    EXPECT_EQ(ranIn, (std::vector<unsigned long>{0, 1}));
}

TEST_F(MainThreadTest, KnowsWhichThreadIsTheMainOne) {
    // Sets the thread that isMainThread answers for, so the result does not depend on earlier
    // tests.
    MainThread::markCurrentThread();
    EXPECT_TRUE(MainThread::isMainThread());
    // Starts as true, so the check passes only if the other thread really wrote false.
    bool onOther = true;
    std::thread([&] { onOther = MainThread::isMainThread(); }).join();
    EXPECT_FALSE(onOther);
}

}  // namespace
