#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ParticleSystemStateTests
{
namespace
{
// The main settings inline in a node of the component's version, as the component stores them.
struct CurrentHolder
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    ParticleSystemReadOnlyState state;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        state.Transfer(transfer);
        if (TransferFunction::IsReading())
            state.CheckConsistency();
    }
};

// The old layout: a plain float start delay and no scaling mode.
struct Version1Writer
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    float lengthInSec = 3.0f;
    float startDelay = 2.5f;
    float speed = 1.5f;
    uint32_t randomSeed = 9;
    bool looping = false, prewarm = true, playOnAwake = false, moveWithTransform = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
    }
};

template<class T>
CurrentHolder SafeRead(T& written)
{
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    CurrentHolder read;
    read.state.scalingMode = -7; // shows whether the read set it
    EXPECT_EQ(serialize_test::SafeReadFromBytes(tree, bytes, read), bytes.size());
    return read;
}
} // namespace

TEST(ParticleSystemState, ConstructionValues)
{
    const ParticleSystemReadOnlyState ro;
    EXPECT_EQ(ro.lengthInSec, 5.0f);
    EXPECT_EQ(ro.startDelay.GetScalar(), 0.0f);
    EXPECT_EQ(ro.startDelay.GetMinMaxState(), kCurveStateConstant);
    EXPECT_EQ(ro.speed, 1.0f);
    EXPECT_EQ(ro.randomSeed, 0u);
    EXPECT_TRUE(ro.looping && ro.playOnAwake && ro.useLocalSpace);
    EXPECT_FALSE(ro.prewarm);
    EXPECT_EQ(ro.scalingMode, kParticleSystemScalingLocal);
    const ParticleSystemState state;
    EXPECT_TRUE(state.needRestart && state.supportsProcedural && state.evaluateStartDelay);
    EXPECT_FALSE(state.playing || state.stopEmitting || state.invalidateProcedural || state.culled);
    EXPECT_TRUE(state.localToWorld.IsIdentity());
    EXPECT_EQ(state.emitterScale, Vector3f::one);
    EXPECT_EQ(state.systemScale, Vector3f::one);
    EXPECT_EQ(state.emissionState.m_ToEmitAccumulator, 0.0f);
}

TEST(ParticleSystemState, ConsistencyClampsStoredValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float length, speed, delay;
        float wantLength, wantSpeed, wantDelay;
    };
    const Row rows[] = {
        {0.01f, 1, 0, 0.1f, 1, 0},
        {1e6f, 1, 0, 100000, 1, 0},
        {3, -2, 0, 3, 0, 0},
        {3, 1, -1, 3, 1, 0},
        {nan, nan, nan, 5, 1, 0},
        {inf, -inf, inf, 5, 1, 0},
        {100000, 7, 2.5f, 100000, 7, 2.5f},
    };
    for (const Row& row : rows)
    {
        CurrentHolder written;
        written.state.lengthInSec = row.length;
        written.state.speed = row.speed;
        written.state.startDelay.SetScalar(row.delay);
        const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
        CurrentHolder read;
        serialize_test::ReadFromBytes<false>(bytes, read);
        SCOPED_TRACE(row.length);
        EXPECT_EQ(read.state.lengthInSec, row.wantLength);
        EXPECT_EQ(read.state.speed, row.wantSpeed);
        EXPECT_EQ(read.state.startDelay.GetScalar(), row.wantDelay);
        EXPECT_EQ(Evaluate(read.state.startDelay, 0.5f, 0.5f), row.wantDelay); // curves rebuilt
    }
}

TEST(ParticleSystemState, EveryFieldRoundTripsThroughBothReads)
{
    CurrentHolder written;
    ParticleSystemReadOnlyState& ro = written.state;
    ro.lengthInSec = 7.5f;
    ro.startDelay.SetScalar(1.25f);
    ro.startDelay.SetMinMaxState(kCurveStateTwoConstants);
    ro.speed = 0.5f;
    ro.randomSeed = 0xdeadbeefu;
    ro.looping = false;
    ro.prewarm = true;
    ro.playOnAwake = false;
    ro.useLocalSpace = false;
    ro.scalingMode = kParticleSystemScalingHierarchy;
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    CurrentHolder streamed;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    const CurrentHolder safe = SafeRead(written);
    const ParticleSystemReadOnlyState* reads[] = {&streamed.state, &safe.state};
    for (const ParticleSystemReadOnlyState* read : reads)
    {
        EXPECT_EQ(read->lengthInSec, 7.5f);
        EXPECT_EQ(read->startDelay.GetScalar(), 1.25f);
        EXPECT_EQ(read->startDelay.GetMinMaxState(), kCurveStateTwoConstants);
        EXPECT_EQ(read->speed, 0.5f);
        EXPECT_EQ(read->randomSeed, 0xdeadbeefu);
        EXPECT_FALSE(read->looping);
        EXPECT_TRUE(read->prewarm);
        EXPECT_FALSE(read->playOnAwake);
        EXPECT_FALSE(read->useLocalSpace);
        EXPECT_EQ(read->scalingMode, kParticleSystemScalingHierarchy);
    }
}

TEST(ParticleSystemState, VersionOneDataHasAFloatDelayAndShapeScaling)
{
    Version1Writer old;
    const CurrentHolder read = SafeRead(old);
    EXPECT_EQ(read.state.lengthInSec, 3.0f);
    EXPECT_EQ(read.state.startDelay.GetMinMaxState(), kCurveStateConstant);
    EXPECT_EQ(read.state.startDelay.GetScalar(), 2.5f);
    EXPECT_EQ(Evaluate(read.state.startDelay, 0.3f, 0.7f), 2.5f);
    EXPECT_EQ(read.state.speed, 1.5f);
    EXPECT_EQ(read.state.randomSeed, 9u);
    EXPECT_FALSE(read.state.looping);
    EXPECT_TRUE(read.state.prewarm);
    EXPECT_FALSE(read.state.playOnAwake);
    EXPECT_FALSE(read.state.useLocalSpace);
    EXPECT_EQ(read.state.scalingMode, kParticleSystemScalingShape);

    // A negative old delay is clamped like a current one.
    old.startDelay = -1.0f;
    EXPECT_EQ(SafeRead(old).state.startDelay.GetScalar(), 0.0f);
}
} // namespace ParticleSystemStateTests
