/*
 * Writes particle system settings to bytes, reads them back and compares the values. Data goes
 * through one of two reads: ReadFromBytes gets only the bytes and the target, so both sides must
 * share a layout, while SafeReadFromBytes also gets the type tree generated from the writer and
 * can therefore read the old layout too. CurrentHolder corrects values on reading only, which lets
 * a test store out-of-range values and see what a load makes of them. The last test also writes
 * its byte arrays to files when an environment variable names a folder.
 */
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemStoredForms.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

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
        // Set before the state's fields, which go inline into this same node; Version1Writer marks
        // its node 1 in the same place.
        transfer.SetVersion(2);
        state.Transfer(transfer);
        // Only a read corrects the values. A write leaves them as they are, so NaN or a negative
        // speed reaches the bytes, and the correction runs after the last field has been read.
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
    // Every value here differs from the one a new state is constructed with (3 against 5 seconds,
    // looping off against on, and so on), so a field the read skipped shows up as its default.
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
        // Comes back as useLocalSpace, which the version 1 test expects to be false.
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
    }
};

// Reads whatever T wrote into the current holder, guided by T's own tree. The tree and the bytes
// must come from the same object type, or the tree would describe other data.
template<class T>
CurrentHolder SafeRead(T& written)
{
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    CurrentHolder read;
    read.state.scalingMode = -7; // shows whether the read set it
    // The read must account for all the bytes written. This is EXPECT and not ASSERT because a
    // fatal assertion returns without a value, which a function returning a holder cannot do.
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

// Finite values are clamped to the nearest bound: length to 0.1 to 100000, speed and delay to at
// least 0. Non-finite ones take the construction default instead, so an infinite length becomes 5
// and not 100000, and a speed of minus infinity becomes 1 and not 0. The last row sits on the
// upper length bound and must come through unchanged.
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
    // Not the constructed mode, so the test sees the mode stored as well as the scalar.
    ro.startDelay.SetMinMaxState(kCurveStateTwoConstants);
    ro.speed = 0.5f;
    // Has the top bit set, so it does not fit a signed 32-bit value.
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
    // Both results go through the same checks; the array only points at the two holders above.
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

// Version 1 stores no scaling mode, so the read itself has to supply one: Shape, neither the
// constructed Local nor the -7 that SafeRead puts there first.
TEST(ParticleSystemState, VersionOneDataHasAFloatDelayAndShapeScaling)
{
    Version1Writer old;
    const CurrentHolder read = SafeRead(old);
    EXPECT_EQ(read.state.lengthInSec, 3.0f);
    EXPECT_EQ(read.state.startDelay.GetMinMaxState(), kCurveStateConstant);
    EXPECT_EQ(read.state.startDelay.GetScalar(), 2.5f);
    // A constant curve gives the stored delay whatever time and random factor are passed in.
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
    // Shows that the float is converted before the consistency pass: -1 must already be in the
    // curve for the pass to raise it to 0.
    EXPECT_EQ(SafeRead(old).state.startDelay.GetScalar(), 0.0f);
}

// The old layout of the settings with the three core modules reads as today's would: the seeds
// of the particle system fuzz target are these bytes (written out when
// ORVANE_PARTICLE_FUZZ_SEEDS names a folder).
TEST(ParticleSystemState, CoreSettingsOfBothLayoutsReadBack)
{
    using particle_stored_forms::CoreSettings;
    using particle_stored_forms::Version1Settings;
    Version1Settings old;
    TypeTree oldTree;
    serialize_test::GenerateTree(old, oldTree);
    const dynamic_array<uint8_t> oldBytes = serialize_test::WriteToBytes(old);
    CoreSettings fromOld;
    serialize_test::SafeReadFromBytes(oldTree, oldBytes, fromOld);
    EXPECT_EQ(fromOld.state.startDelay.GetScalar(), 2.5f);
    EXPECT_EQ(fromOld.state.scalingMode, kParticleSystemScalingShape);
    EXPECT_EQ(fromOld.initial.GetInheritVelocity(), 0.5f);
    EXPECT_EQ(fromOld.initial.GetMaxNumParticles(), 100);
    EXPECT_TRUE(fromOld.shape.m_RandomDirection);
    EXPECT_EQ(fromOld.emission.GetEmissionData().burstParticleMaxCount[0], 5);

    CoreSettings current;
    current.state.randomSeed = 17;
    current.initial.SetGravityModifier(1.0f);
    current.initial.SetMaxNumParticles(60000); // the fuzz target's reservation bound
    current.emission.GetEmissionData().rate.SetScalar(2000.0f);
    // Two bursts, so that index 1, filled in below, is one of those in use.
    current.emission.GetEmissionData().burstCount = 2;
    current.emission.GetEmissionData().burstTime[1] = 0.5f;
    current.emission.GetEmissionData().burstParticleMaxCount[1] = 90;
    TypeTree tree;
    serialize_test::GenerateTree(current, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(current);
    CoreSettings streamed, safe;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    serialize_test::SafeReadFromBytes(tree, bytes, safe);
    EXPECT_EQ(streamed.initial.GetMaxNumParticles(), 60000);
    EXPECT_EQ(safe.emission.GetEmissionData().burstParticleMaxCount[1], 90);
    EXPECT_EQ(safe.state.randomSeed, 17u);

    // The variable is unset in an ordinary run, getenv then returns null and no file is written.
    if (const char* folder = std::getenv("ORVANE_PARTICLE_FUZZ_SEEDS"))
    {
        // Each file is one selector byte followed by the serialized body. The folder must exist,
        // since fopen does not create it. A failed ASSERT leaves only this lambda: the test is
        // marked as failed but goes on to the next file.
        const auto write = [&](const char* name, uint8_t selector, const dynamic_array<uint8_t>& body)
        {
            FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        };
        // The selector follows the name: 0 for streamed bytes, 1 for checked ones in the current
        // layout, 2 for checked ones in the old layout.
        write("current_streamed", 0, bytes);
        write("current_checked", 1, bytes);
        write("old_layout_checked", 2, oldBytes);
        // Stored non-finite values: each must take its default before anything uses it.
        CoreSettings broken = current;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        broken.state.lengthInSec = nan;
        broken.state.speed = std::numeric_limits<float>::infinity();
        broken.initial.GetLifeTimeCurve().SetScalar(nan);
        broken.initial.GetSizeCurve().SetScalar(nan);
        broken.initial.SetGravityModifier(nan);
        broken.emission.GetEmissionData().rate.SetScalar(std::numeric_limits<float>::infinity());
        broken.emission.GetEmissionData().burstTime[0] = nan;
        broken.shape.m_Radius = nan;
        broken.shape.m_Angle = nan;
        // Each value is written before the holder's consistency pass changes it in memory.
        const dynamic_array<uint8_t> brokenBytes = serialize_test::WriteToBytes(broken);
        write("non_finite_checked", 1, brokenBytes);
        write("non_finite_streamed", 0, brokenBytes);
        // One file per shape type, each from a fresh copy of the current settings so nothing
        // carries over. Even types get a random direction, and lifetimes grow by 0.05 s: type 0
        // gets 0.05 s, type 3 gets 0.2 s.
        for (int type = 0; type < kShapeTypeCount; ++type)
        {
            CoreSettings shaped = current;
            shaped.shape.m_Type = type;
            shaped.shape.m_RandomDirection = type % 2 == 0;
            shaped.initial.GetLifeTimeCurve().SetScalar(0.05f * float(type + 1));
            write(("shape_" + std::to_string(type)).c_str(), 1, serialize_test::WriteToBytes(shaped));
        }
    }
}
} // namespace ParticleSystemStateTests
