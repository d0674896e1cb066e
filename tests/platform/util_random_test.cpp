// darir_orer random numbers: inclusive ranges in either order, the percentage draw, and
// seeding from the clock on the first draw only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "ox/Clock.h"
#include "util/Random.h"

namespace {

using darir_orer::RandomGenerator;

// A private copy of the state srand48(seed) sets, to predict lrand48 with nrand48.
std::array<unsigned short, 3> stateAfterSeed(long seed) {
    return {0x330E, static_cast<unsigned short>(seed & 0xFFFF),
            static_cast<unsigned short>((seed >> 16) & 0xFFFF)};
}

// Draws after the first are never reseeded: seed by hand.
void seedForTest(long seed) {
    darir_orer::getRandomInt(0, 1);
    srand48(seed);
}

struct RangeCase {
    const char* name;
    std::function<int()> draw;
    int lo, hi;
};

TEST(RandomInt, CoversTheWholeInclusiveRange) {
    const RangeCase cases[] = {
        {"(5, 5)", [] { return darir_orer::getRandomInt(5, 5); }, 5, 5},
        {"(3, 7)", [] { return darir_orer::getRandomInt(3, 7); }, 3, 7},
        {"(7, 3)", [] { return darir_orer::getRandomInt(7, 3); }, 3, 7},
        {"(-4, 2)", [] { return darir_orer::getRandomInt(-4, 2); }, -4, 2},
        {"Rand(9, 1)", [] { return darir_orer::Rand(9, 1); }, 1, 9},
        {"(10)", [] { return darir_orer::getRandomInt(10); }, 0, 10},
    };
    seedForTest(20240601);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        int seenLo = c.hi, seenHi = c.lo;
        for (int i = 0; i < 2000; ++i) {
            const int v = c.draw();
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        EXPECT_EQ(seenLo, c.lo);
        EXPECT_EQ(seenHi, c.hi);
    }
    for (int i = 0; i < 2000; ++i) {
        const int v = darir_orer::getRandomInt();
        ASSERT_TRUE(v >= 0 && v <= 32767) << v;
    }
}

TEST(RandomInt, IsLowPlusTheDrawModuloTheRangeWithoutReseeding) {
    seedForTest(987654);
    auto state = stateAfterSeed(987654);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(darir_orer::getRandomInt(9, 3), 3 + nrand48(state.data()) % 7) << i;
}

TEST(RandomInt, FirstDrawSeedsFromTheClock) {
    // Forget the instance, as if no draw had been made in this process yet.
    delete RandomGenerator::getInstance();
    ASSERT_FALSE(RandomGenerator::hasInstance());
    const std::time_t start = 1700000000;
    ox::Clock::simulate(start);
    srand48(1);  // Anything but the clock's seed

    auto state = stateAfterSeed(static_cast<long>(start));
    EXPECT_EQ(darir_orer::getRandomInt(0, 999), nrand48(state.data()) % 1000);
    EXPECT_TRUE(RandomGenerator::hasInstance());
    ox::Clock::advance(5.0);  // A later draw takes the next value, not a new seed
    EXPECT_EQ(darir_orer::getRandomInt(0, 999), nrand48(state.data()) % 1000);
    ox::Clock::useRealTime();
}

TEST(RandomFloat, BothEndsCanBeDrawnInEitherOrder) {
    // Seeds whose first draw of getRandomInt() is 0 and 32767.
    auto seedDrawing = [](long r) {
        for (long seed = 1;; ++seed) {
            auto state = stateAfterSeed(seed);
            if (nrand48(state.data()) % 32768 == r) return seed;
        }
    };
    seedForTest(seedDrawing(0));
    EXPECT_EQ(darir_orer::getRandomFloat(2.0f, 1.0f), 1.0f);
    seedForTest(seedDrawing(32767));
    EXPECT_EQ(darir_orer::getRandomFloat(2.0f, 1.0f), 2.0f);
    seedForTest(seedDrawing(32767));
    EXPECT_EQ(darir_orer::getRandomFloat(3.5f), 3.5f);

    for (int i = 0; i < 1000; ++i) {
        const float v = darir_orer::getRandomFloat();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

TEST(LottoHundredRate, RateIsAPercentage) {
    struct Case {
        int rate;
        bool canBeTrue, canBeFalse;
    };
    const Case cases[] = {
        {-5, false, true}, {0, false, true}, {50, true, true}, {100, true, false}, {250, true, false}};
    seedForTest(4242);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        int trues = 0;
        for (int i = 0; i < 1000; ++i) trues += darir_orer::getLottoHundredRate(c.rate) ? 1 : 0;
        EXPECT_EQ(trues > 0, c.canBeTrue);
        EXPECT_EQ(trues < 1000, c.canBeFalse);
    }
}

}  // namespace
