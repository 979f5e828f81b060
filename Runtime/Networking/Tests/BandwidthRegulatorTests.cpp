#include "Runtime/Networking/BandwidthRegulator.h"

#include <gtest/gtest.h>

namespace BandwidthRegulatorTests
{
TEST(ZarnetBandwidth, ABucketOfRateTimesFactorRefilledAtTheRate)
{
    Zarnet::BandwidthRegulator r;
    EXPECT_TRUE(r.Allow(0, 60000)) << "no rate: no limit";
    // 1,000 bytes a second at a factor of 2: a burst of 2,000 bytes at once, then the rate.
    r.Set(5000, 1000, 2.0f);
    EXPECT_TRUE(r.Allow(5000, 1500));
    EXPECT_TRUE(r.Allow(5000, 500));
    EXPECT_FALSE(r.Allow(5000, 1)) << "the burst is spent";
    EXPECT_FALSE(r.Allow(5099, 100)) << "99 ms bring 99 bytes";
    EXPECT_TRUE(r.Allow(5100, 100));
    EXPECT_FALSE(r.Allow(5100, 1));
    // A long pause fills the bucket to its size only.
    EXPECT_FALSE(r.Allow(60000, 2001));
    EXPECT_TRUE(r.Allow(60000, 2000));
    // Headers are charged without refusal and never below zero.
    r.Set(0, 1000, 0.5f);
    EXPECT_EQ(r.GetTokens(), 1000u) << "a factor below 1 counts as 1";
    r.ChargeHeader(1200);
    EXPECT_EQ(r.GetTokens(), 0u);
}
} // namespace BandwidthRegulatorTests
