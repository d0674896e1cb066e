// The game's counts (jewels, item stocks, jewels collected from the board): never below
// 0 and never beyond a maximum far past any real play, so a count read from a damaged or
// preset store, or grown by a reward, can never overflow into a negative one.
#pragma once

namespace counts {

inline constexpr int MAX = 999'999'999;  // Nine digits: what the counters can show

// A count as read from the store, within 0 and MAX.
constexpr int loaded(long long stored) {
    return stored < 0 ? 0 : stored > MAX ? MAX : static_cast<int>(stored);
}

// count + amount, held within 0 and MAX.
constexpr int added(int count, int amount) {
    return loaded(static_cast<long long>(count) + amount);
}

}  // namespace counts
