// The wall clock: simulated readings advanced by the frames, and the local day.
#include <cstdlib>
#include <ctime>

#include "EngineFixture.h"

namespace {

using namespace ox;

class ClockTest : public oxtest::EngineTest {
  protected:
    void TearDown() override {
        // The simulated time is shared by the whole process, so it is switched off before the next
        // test.
        Clock::useRealTime();
        EngineTest::TearDown();
    }
};

TEST_F(ClockTest, ASimulatedClockAdvancesWithTheFramesInTheLauncherTimeZone) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t lastSecondOfMarch = 1711929599;  // 2024-03-31 23:59:59 UTC
    Clock::simulate(lastSecondOfMarch);
    runScene();
    EXPECT_EQ(Clock::now(), lastSecondOfMarch);
    EXPECT_EQ(Clock::localDayOfMonth(), 31);
    frames(59);
    EXPECT_EQ(Clock::now(), lastSecondOfMarch) << "not a whole second yet";
    // The sixtieth frame of 1/60 s completes the second, which moves the date to 1 April.
    frames(1);
    EXPECT_EQ(Clock::now(), lastSecondOfMarch + 1);
    EXPECT_EQ(Clock::localDayOfMonth(), 1);

    setenv("TZ", "America/New_York", 1);  // Four hours behind UTC then
    // Makes the C library read the changed variable. Midnight UTC is 20:00 of the previous day
    // there.
    tzset();
    EXPECT_EQ(Clock::localDayOfMonth(), 31);
    setenv("TZ", "UTC", 1);
    tzset();

    Clock::useRealTime();
    // The two clocks are read one after the other and may fall on either side of a second's
    // change.
    EXPECT_LE(std::abs(Clock::now() - std::time(nullptr)), 1);
}

}  // namespace
