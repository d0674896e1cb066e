// The wall clock: real time, or a simulated reading that advances with the frames.
#include "ox/Clock.h"

#include <atomic>
#include <cmath>

namespace ox {

namespace {

struct ClockState {
    std::atomic<bool> simulated{false};
    std::atomic<std::time_t> start{0};
    std::atomic<double> elapsed{0.0};
};

ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

std::time_t Clock::now() {
    ClockState& s = state();
    if (!s.simulated) return std::time(nullptr);
    // A hair of slack so that 60 frames of 1/60 s make a whole second.
    return s.start + std::time_t(std::floor(s.elapsed + 1e-6));
}

int Clock::localDayOfMonth() {
    const std::time_t t = now();
    std::tm local{};
    if (!localtime_r(&t, &local)) return 1;
    return local.tm_mday;
}

void Clock::simulate(std::time_t startSeconds) {
    ClockState& s = state();
    s.start = startSeconds;
    s.elapsed = 0.0;
    s.simulated = true;
}

void Clock::advance(double seconds) {
    ClockState& s = state();
    if (s.simulated) s.elapsed = s.elapsed + seconds;
}

void Clock::useRealTime() {
    state().simulated = false;
}

}  // namespace ox
