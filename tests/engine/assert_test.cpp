// OX_ASSERT and OX_VERIFY: in the builds that enable them a broken invariant stops the
// process with its place and condition; elsewhere the code's own fallback runs.
#include <gtest/gtest.h>

#include "ox/Assert.h"

namespace {

int verifiedOrFallback(int value) {
    if (!OX_VERIFY(value >= 0)) return -1;
    return value;
}

TEST(Assert, HoldingConditionsPassAndAreEvaluatedOnce) {
    int evaluations = 0;
    EXPECT_EQ(verifiedOrFallback(3), 3);
    EXPECT_TRUE(OX_VERIFY(++evaluations == 1));
    EXPECT_EQ(evaluations, 1);
    OX_ASSERT(evaluations == 1);
}

#ifdef OX_ASSERTIONS
TEST(AssertDeathTest, AFailedCheckAbortsNamingTheCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OX_ASSERT(1 + 1 == 3), "assert_test.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3");
    EXPECT_DEATH(verifiedOrFallback(-2), "assertion failed: value >= 0");
}
#else
TEST(Assert, WithoutAssertionsTheFallbackRunsAndAssertEvaluatesNothing) {
    EXPECT_EQ(verifiedOrFallback(-2), -1);
    int evaluations = 0;
    OX_ASSERT(++evaluations == 5);
    EXPECT_EQ(evaluations, 0);
}
#endif

}  // namespace
