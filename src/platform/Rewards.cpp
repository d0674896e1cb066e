// The registered handler of the host's jewel rewards.
#include "platform/Rewards.h"

#include <utility>

#include "platform/ObserverSlot.h"

namespace {

ObserverSlot<JewelReward>& rewardHandler() {
    static ObserverSlot<JewelReward> slot;
    return slot;
}

}  // namespace

void setJewelRewardHandler(std::function<void(JewelReward)> handler) {
    rewardHandler().set(std::move(handler));
}

void grantJewelReward(JewelReward reward) {
    rewardHandler().notify(reward);
}
