// The wall clock the game reads: real time, or a simulated clock that starts at a
// given reading and advances with the frames.
#pragma once

#include <ctime>

namespace ox {

class Clock {
  public:
    [[nodiscard]] static std::time_t
    now();  // Seconds since the epoch (simulated: start + whole seconds advanced)
    [[nodiscard]] static int localDayOfMonth();      // 1..31 in the process's time zone (TZ)
    static void simulate(std::time_t startSeconds);  // Use a simulated clock from now on
    static void advance(double seconds);             // Called by the director once per frame
    static void useRealTime();
};

}  // namespace ox
