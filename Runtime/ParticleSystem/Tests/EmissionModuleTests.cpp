/*
 * Checks how many particles an emission step yields and how the module's settings are corrected
 * and stored. The step tests call the static Emit and AccumulateBursts with hand-made data, a
 * state and a seeded generator, so each count can be worked out by hand. The state and the
 * generator are passed by reference and carry over from one step to the next, as the fraction of a
 * particle not yet emitted must. The last test repairs bad settings, writes the module, and reads
 * it back along with bytes in the version 1 layout.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

namespace EmissionModuleTests
{
namespace
{
// amount is everything the step emits, bursts included; continuous is the part that comes from the
// rate.
struct EmitResult
{
    size_t amount = 0;
    size_t continuous = 0;
};

// A t1 below t0 means the step wrapped at length. dt is passed on its own because t1 - t0 is then
// negative.
EmitResult EmitOnce(const ParticleSystemEmissionData& data, ParticleSystemEmissionState& es, Rand& random, float t0,
                    float t1, float dt, float length = 5.0f, Vector3f velocity = Vector3f::zero)
{
    EmitResult r;
    EmissionModule::Emit(es, r.amount, r.continuous, random, data, velocity, t0, t1, dt, length);
    return r;
}

// Old layout: one count per burst, no maxima.
struct Version1Writer
{
    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    bool enabled = true;
    int type = 0;
    MinMaxCurve rate;
    // Four different counts, so that a value landing in the wrong slot shows.
    uint16_t cnt[4] = {5, 6, 7, 8};
    float time[4] = {0.5f, 1, 1.5f, 2};
    // Fewer bursts in use than slots stored: all four counts and times are still written.
    uint8_t burstCount = 2;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.SetVersion(1);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(cnt[0], "cnt0");
        transfer.Transfer(cnt[1], "cnt1");
        transfer.Transfer(cnt[2], "cnt2");
        transfer.Transfer(cnt[3], "cnt3");
        transfer.Transfer(time[0], "time0");
        transfer.Transfer(time[1], "time1");
        transfer.Transfer(time[2], "time2");
        transfer.Transfer(time[3], "time3");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
    }
};
} // namespace

TEST(EmissionModule, LowRateCarriesTheFractionBetweenSteps)
{
    ParticleSystemEmissionData data;
    data.rate.SetScalar(10.0f);
    ParticleSystemEmissionState es;
    Rand random(1);
    size_t total = 0;
    float t = 0.0f;
    const int steps = 625; // 10 s
    for (int i = 0; i < steps; ++i)
    {
        // Wraps at 5 s, the default length of EmitOnce, so the run also crosses the cycle end.
        const float t1 = std::fmod(t + 0.016f, 5.0f);
        const EmitResult r = EmitOnce(data, es, random, t, t1, 0.016f);
        // 10 per second over 0.016 s is 0.16 of a particle, so no single step can reach two.
        EXPECT_LE(r.amount, 1u);
        EXPECT_EQ(r.amount, r.continuous);
        total += r.amount;
        t = t1;
    }
    // 10 s at 10 per second; the tolerance of one leaves room for the fraction still in the
    // accumulator.
    EXPECT_NEAR(double(total), 100.0, 1.0);
    // The spacing is counted in steps per particle: 1 / 0.16 = 6.25.
    EXPECT_NEAR(es.m_ParticleSpacing, 1.0f / 0.16f, 1e-3f);
}

TEST(EmissionModule, NegativeOrZeroRateAndStationaryDistanceEmitNothing)
{
    for (float rate : {0.0f, -5.0f})
    {
        ParticleSystemEmissionData data;
        data.rate.SetScalar(rate);
        ParticleSystemEmissionState es;
        // A fraction left from earlier steps must neither be emitted nor lost while the rate gives
        // nothing.
        es.m_ToEmitAccumulator = 0.5f;
        Rand random(2);
        const EmitResult r = EmitOnce(data, es, random, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(r.amount, 0u);
        EXPECT_EQ(es.m_ParticleSpacing, 1.0f);
        EXPECT_EQ(es.m_ToEmitAccumulator, 0.5f);
    }
    ParticleSystemEmissionData data;
    data.type = kEmissionTypeDistance;
    data.rate.SetScalar(100.0f);
    data.burstCount = 1; // ignored for distance
    ParticleSystemEmissionState es;
    Rand random(3);
    // The default velocity is zero, so no distance is covered.
    EXPECT_EQ(EmitOnce(data, es, random, 0.0f, 0.5f, 0.5f).amount, 0u);
    // 100 per unit, 2 units per second, for 0.5 s.
    EXPECT_EQ(EmitOnce(data, es, random, 0.0f, 0.5f, 0.5f, 5.0f, Vector3f(0, 2, 0)).amount, 100u);
}

TEST(EmissionModule, BurstCountRanges)
{
    struct Row
    {
        uint16_t lo, hi;
        int wantMin, wantMax;
        // Whether picking the count consumes random numbers; equal bounds must leave the generator
        // alone.
        bool draws;
    };
    // The first bound can be drawn and the second cannot, whichever is larger: 10 to 20 gives
    // 10..19, while 20 to 10 gives 11..20.
    const Row rows[] = {{10, 20, 10, 19, true}, {20, 10, 11, 20, true}, {7, 7, 7, 7, false}};
    for (const Row& row : rows)
    {
        ParticleSystemEmissionData data;
        data.burstCount = 1;
        data.burstTime[0] = 1.0f;
        data.burstParticleCount[0] = row.lo;
        data.burstParticleMaxCount[0] = row.hi;
        Rand random(4);
        std::set<int> seen;
        // With ten possible values, 2000 draws reach each of them, and the fixed seed keeps the
        // outcome the same on every run.
        for (int i = 0; i < 2000; ++i)
            seen.insert(EmissionModule::AccumulateBursts(data, 0.5f, 1.5f, random));
        EXPECT_EQ(*seen.begin(), row.wantMin);
        EXPECT_EQ(*seen.rbegin(), row.wantMax);
        // Together with the smallest and largest value, the number of distinct ones proves there
        // are no gaps.
        EXPECT_EQ(int(seen.size()), row.wantMax - row.wantMin + 1);
        EXPECT_EQ(random.x != Rand(4).x, row.draws);
        // Outside the interval, or past the burst count, nothing.
        EXPECT_EQ(EmissionModule::AccumulateBursts(data, 1.5f, 2.0f, random), 0);
        // The end of the interval is exclusive: a burst at 1.0 does not belong to the step from 0
        // to 1.
        EXPECT_EQ(EmissionModule::AccumulateBursts(data, 0.0f, 1.0f, random), 0);
    }
}

TEST(EmissionModule, BurstsAtCycleStartAndEndFireInTheWrappingStep)
{
    ParticleSystemEmissionData data;
    data.rate.SetScalar(0.0f);
    data.burstCount = 2;
    data.burstTime[0] = 0.0f;
    data.burstParticleCount[0] = data.burstParticleMaxCount[0] = 3;
    data.burstTime[1] = 5.0f; // exactly the cycle length
    data.burstParticleCount[1] = data.burstParticleMaxCount[1] = 40;
    ParticleSystemEmissionState es;
    Rand random(5);
    EXPECT_EQ(EmitOnce(data, es, random, 4.9f, 4.99f, 0.09f).amount, 0u);
    // The wrapping step covers 4.99 to 5 and 0 to 0.05, so both bursts fall in it: 40 at the
    // cycle's end plus 3 at its start.
    EXPECT_EQ(EmitOnce(data, es, random, 4.99f, 0.05f, 0.06f).amount, 43u);
    EXPECT_EQ(EmitOnce(data, es, random, 0.05f, 0.1f, 0.05f).amount, 0u);
    // Burst particles are not continuous.
    EXPECT_EQ(EmitOnce(data, es, random, 4.99f, 0.05f, 0.06f).continuous, 0u);
}

TEST(EmissionModule, WrappedStepTakesTheRateAtBothEnds)
{
    ParticleSystemEmissionData data;
    data.rate.SetScalar(10.0f);
    ParticleSystemEmissionState es;
    Rand random(6);
    // 0.2 s before the wrap and 0.3 s after it: 5 particles.
    const EmitResult r = EmitOnce(data, es, random, 4.8f, 0.3f, 0.5f);
    // 0.5 s at 10 per second is 5, but rounding may leave the fifth particle just short of whole
    // in the accumulator. The sum is therefore compared, not the count alone.
    EXPECT_NEAR(float(r.amount) + es.m_ToEmitAccumulator, 5.0f, 1e-4f);
    EXPECT_GE(r.amount, 4u);
}

TEST(EmissionModule, ConsistencyAndStoredForm)
{
    EmissionModule module;
    ParticleSystemEmissionData& d = module.GetEmissionData();
    d.rate.SetScalar(-3.0f);
    // More than the four slots there are; the check below brings it down to 4.
    d.burstCount = 9;
    d.burstTime[0] = -1.0f;
    d.burstTime[3] = std::numeric_limits<float>::quiet_NaN();
    d.burstParticleCount[1] = 50;
    // A maximum below its count is raised to the count, so burst 1 ends up with 50 for both.
    d.burstParticleMaxCount[1] = 20;
    module.CheckConsistency();
    EXPECT_EQ(d.rate.GetScalar(), 0.0f);
    EXPECT_EQ(d.burstCount, 4);
    EXPECT_EQ(d.burstTime[0], 0.0f);
    EXPECT_EQ(d.burstTime[3], 0.0f);
    EXPECT_EQ(d.burstParticleMaxCount[1], 50);

    d.type = kEmissionTypeDistance;
    d.rate.SetScalar(12.0f);
    d.burstTime[2] = 2.5f;
    d.burstParticleCount[2] = 3;
    d.burstParticleMaxCount[2] = 9;
    module.SetEnabled(false);
    TypeTree tree;
    serialize_test::GenerateTree(module, tree);
    std::string names;
    // The children come in stored order, so this one string pins both the names and the layout.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names += std::string(child.Name()) + " ";
    EXPECT_EQ(names, "enabled m_Type rate cnt0 cnt1 cnt2 cnt3 cntmax0 cntmax1 cntmax2 cntmax3 time0 time1 time2 "
                     "time3 m_BurstCount ");
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(module);
    EmissionModule streamed, safe;
    // The unchecked read must use up every byte, trailing alignment included.
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    // The checked read stops before the trailing alignment.
    EXPECT_LE(bytes.size() - serialize_test::SafeReadFromBytes(tree, bytes, safe), 3u);
    EmissionModule* reads[] = {&streamed, &safe};
    for (EmissionModule* read : reads)
    {
        const ParticleSystemEmissionData& r = read->GetEmissionData();
        EXPECT_FALSE(read->GetEnabled());
        EXPECT_EQ(r.type, kEmissionTypeDistance);
        EXPECT_EQ(r.rate.GetScalar(), 12.0f);
        EXPECT_EQ(r.burstTime[2], 2.5f);
        EXPECT_EQ(r.burstParticleCount[2], 3);
        EXPECT_EQ(r.burstParticleMaxCount[2], 9);
        EXPECT_EQ(r.burstCount, 4);
    }

    Version1Writer old;
    TypeTree oldTree;
    serialize_test::GenerateTree(old, oldTree);
    const dynamic_array<uint8_t> oldBytes = serialize_test::WriteToBytes(old);
    EmissionModule fromOld;
    // The checked read stops before the trailing alignment.
    EXPECT_LE(oldBytes.size() - serialize_test::SafeReadFromBytes(oldTree, oldBytes, fromOld), 3u);
    // The version 1 layout has no maxima, so each takes its burst's count. Slot 3 is filled as
    // well, although only two bursts are in use.
    EXPECT_EQ(fromOld.GetEmissionData().burstParticleMaxCount[0], 5);
    EXPECT_EQ(fromOld.GetEmissionData().burstParticleMaxCount[3], 8);
    EXPECT_EQ(fromOld.GetEmissionData().burstTime[1], 1.0f);
    EXPECT_EQ(fromOld.GetEmissionData().burstCount, 2);
}
} // namespace EmissionModuleTests
