// The game's own generator and the level weights it deals with.
#include <cstdint>
#include <vector>

#include "core_fixture.h"

namespace {

using coretest::GameTest;

TEST_F(GameTest, RandFromState255GoesNegativeAndUsesTheSignedQuotient) {
    // 255 * 1103515245 + 12345 wraps to 2223525580, negative as a signed value; the
    // quotient by 65536 truncates toward zero (-31607) and is taken unsigned for the modulo
    game->model().restoreGenerator(255, 255);
    EXPECT_EQ(game->Rand(0, 9), 9);
    EXPECT_EQ(static_cast<uint32_t>(game->model().generator().state()), 2223525580u);
}

TEST_F(GameTest, RandTakesItsBoundsInEitherOrder) {
    game->model().restoreGenerator(255, 255);
    const int reversed = game->Rand(5, 2);
    game->model().restoreGenerator(255, 255);
    EXPECT_EQ(game->Rand(2, 5), reversed);
    EXPECT_EQ(reversed, 3);
    for (int i = 0; i < 200; ++i) {
        const int v = game->Rand(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
    }
}

TEST_F(GameTest, RandOfOneValueStillAdvancesTheState) {
    game->model().restoreGenerator(255, 255);
    EXPECT_EQ(game->Rand(3, 3), 3);
    EXPECT_EQ(static_cast<uint32_t>(game->model().generator().state()), 2223525580u);
    EXPECT_EQ(game->Rand(3, 3), 3);
    EXPECT_EQ(static_cast<uint32_t>(game->model().generator().state()), 3017008405u);
}

struct LevelCase {
    int score;
    std::vector<int> weights;  // The level row the score reaches
};

TEST_F(GameTest, LevelFollowsTheScoreUpToLevel21) {
    const LevelCase cases[] = {
        {0, {10, 25, 30, 20, 10, 5}},     {199, {10, 25, 30, 20, 10, 5}}, {200, {10, 25, 25, 23, 11, 6}},
        {2400, {3, 10, 15, 34, 22, 17}},  {3999, {1, 5, 10, 31, 29, 24}}, {4000, {1, 5, 10, 29, 30, 25}},
        {250000, {1, 5, 10, 29, 30, 25}},
    };
    for (const LevelCase& c : cases) {
        game->model().setScore(c.score);
        game->changeLevel();
        EXPECT_EQ(game->model().rates(), c.weights) << "score " << c.score;
    }
}

TEST(SizeClass, CumulativeBoundsAreInclusive) {
    const std::vector<int> level1 = {10, 25, 30, 20, 10, 5};  // c1..c5 = 10, 35, 65, 85, 95
    const struct {
        int u;
        std::vector<int> rates;
        int sizeClass;
    } cases[] = {
        {0, level1, 1},
        {10, level1, 1},
        {11, level1, 2},
        {35, level1, 2},
        {36, level1, 3},
        {65, level1, 3},
        {85, level1, 4},
        {86, level1, 5},
        {95, level1, 5},
        {96, level1, 6},
        {100, level1, 6},
        // A short or damaged weight list still gives class 1 for u = 0, so a deal always ends
        {0, {}, 1},
        {1, {}, 6},
        {0, {-5, 10}, 1},
        {3, {-5, 10}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(puzzle::Game::sizeClass(c.u, c.rates), c.sizeClass)
            << "u " << c.u << ", " << c.rates.size() << " weights";
    }
}

}  // namespace
