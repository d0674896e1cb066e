// darir_orer random numbers: one process-wide lrand48 generator, seeded from the clock
// on the first draw.
#include "util/Random.h"

#include <cstdlib>
#include <utility>

#include "ox/Clock.h"

namespace darir_orer {

int getRandomInt(int a, int b) {
    int lo = a;
    int hi = b;
    if (b < a) std::swap(lo, hi);
    const int range = hi - lo + 1;
    // The instance marks that the generator has been seeded.
    if (!RandomGenerator::hasInstance()) {
        RandomGenerator::getInstance();
        srand48(static_cast<long>(ox::Clock::now()));
    }
    return lo + static_cast<int>(lrand48() % range);
}

int Rand(int a, int b) {
    return getRandomInt(a, b);
}

int getRandomInt() {
    return getRandomInt(0, 32767);
}

int getRandomInt(int n) {
    return getRandomInt(0, n);
}

float getRandomFloat(float a, float b) {
    float lo = a;
    float hi = b;
    if (b < a) std::swap(lo, hi);
    const auto r = static_cast<float>(getRandomInt());
    return lo + r * (hi - lo) / 32767.0f;
}

float getRandomFloat() {
    return getRandomFloat(0.0f, 1.0f);
}

float getRandomFloat(float x) {
    return getRandomFloat(0.0f, x);
}

bool getLottoHundredRate(int rate) {
    return getRandomInt(0, 99) < rate;
}

}  // namespace darir_orer
