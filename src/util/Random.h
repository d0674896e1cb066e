// The utility library's process-wide random numbers (POSIX lrand48, seeded from the clock
// on the first draw).
#pragma once

#include "util/Singleton.h"

namespace darir_orer {

class RandomGenerator : public Singleton<RandomGenerator> {};

int getRandomInt(int a, int b);  // Uniform in min(a, b)..max(a, b), both included
int Rand(int a, int b);          // Same as getRandomInt(a, b)
int getRandomInt();              // getRandomInt(0, 32767)
int getRandomInt(int n);         // getRandomInt(0, n)
float getRandomFloat(float a, float b);
float getRandomFloat();
float getRandomFloat(float x);
bool getLottoHundredRate(int rate);  // True with a chance of rate percent

}  // namespace darir_orer
