// The meters' time constant against the exact power over the accuracies and lengths meters use.
#include "Runtime/Audio/AudioMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

// The result is 1 minus a power near 1 in float: its absolute error is that of a float near 1
// (about 6e-8), as with std::pow in float.
TEST(AudioMeasurementTest, TheTimeConstantMatchesTheExactPowerToFloatPrecision)
{
    for (const float accuracy : {0.01f, 0.5f, 0.9f, 0.99f, 0.999999f})
        for (const float samples : {0.25f, 1.0f, 3.0f, 100.0f, 14400.0f, 81600.0f, 1e7f})
        {
            const double exact = 1.0 - std::pow(1.0 - static_cast<double>(accuracy), 1.0 / samples);
            const float got = AudioMeasurement_GetTimeConstant(accuracy, samples);
            EXPECT_NEAR(got, exact, 1e-6 * exact + 1.2e-7) << accuracy << " over " << samples;
        }
    // No samples, or an accuracy that is reached at once or never.
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(0.5f, 0.0f), 1.0f);
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(0.5f, -3.0f), 1.0f);
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(1.0f, 10.0f), 1.0f);
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(0.0f, 10.0f), 0.0f);
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(0.5f, std::nanf("")), 1.0f);
    const float accuracies[4] = {0.5f, 0.99f, 0.9f, 0.1f};
    const float counts[4] = {1.0f, 2.0f, 0.0f, 1.0f};
    float out[4];
    AudioMeasurement_GetTimeConstants4(accuracies, counts, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.9f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_NEAR(out[3], 0.1f, 1e-7f);
}
