// The jewel rewards the host grants: a rewarded video watched to the end, a rating made.
// The host's native calls arrive on the main thread and pass them to the handler the game
// registered, as the ads' answers reach their callbacks; with no handler a reward is
// dropped. This keeps the host glue free of the game layer.
#pragma once

#include <functional>

enum class JewelReward : int { Video = 0, Review = 1 };

void setJewelRewardHandler(std::function<void(JewelReward)> handler);  // Replaces the one before
void grantJewelReward(JewelReward reward);
