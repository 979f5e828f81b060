/*
 * Tests the particle storage, which keeps one array per field, and the delivery of its collision
 * events. The storage tests fill streams with values that identify particle and field, run one
 * operation (copy, add, merge, kill, swap, sort remap) and compare every stream with a second
 * storage or with the source records. The collision tests put events into the write array, swap it
 * to the reading side and record the messages that listener components hear. The recorded messages
 * and the handler's reaction are function statics shared between tests, so the fixtures reset
 * them. The last test checks owner counting from two threads.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ParticleSystemParticleTests
{
namespace
{
// Builds a record whose float fields, up to size, hold seed plus their place in the record, so a
// mixed-up field shows. The lifetimes are fixed: 0.5 left of 2.0 means an age of 75 percent, and
// both values survive the conversion to percent and inverse and back without rounding.
ParticleSystemParticle Record(float seed)
{
    ParticleSystemParticle r{};
    r.position = Vector3f(seed, seed + 1, seed + 2);
    r.velocity = Vector3f(seed + 3, seed + 4, seed + 5);
    r.animatedVelocity = Vector3f(seed + 6, seed + 7, seed + 8);
    r.initialVelocity = Vector3f(seed + 9, seed + 10, seed + 11);
    r.axisOfRotation = Vector3f(seed + 12, seed + 13, seed + 14);
    r.rotation = Vector3f(seed + 15, seed + 16, seed + 17);
    r.angularVelocity = Vector3f(seed + 18, seed + 19, seed + 20);
    r.size = seed + 21;
    r.color = ColorRGBA32(1, 2, 3, uint8_t(seed));
    r.randomSeed = uint32_t(seed) * 7u + 1u;
    r.lifetime = 0.5f;
    r.startLifetime = 2.0f;
    r.emitAccumulator[0] = seed + 22;
    r.emitAccumulator[1] = seed + 23;
    return r;
}

// Fills every present stream of particle i with values derived from (tag, i).
void FillParticle(ParticleSystemParticles& ps, size_t i, float tag)
{
    // The stream is told by the amount added and the particle by v: with tag 2, particle 4 has v =
    // 2004 and an initialVelocity.x of 2007. The tag keeps two storages apart in a merge.
    const float v = tag * 1000.0f + float(i);
    ps.position[i] = Vector3f(v, v + 0.1f, v + 0.2f);
    ps.velocity[i] = Vector3f(v + 1, 0, 0);
    ps.animatedVelocity[i] = Vector3f(v + 2, 0, 0);
    if (ps.usesInitialVelocity)
        ps.initialVelocity[i] = Vector3f(v + 3, 0, 0);
    if (ps.usesAxisOfRotation)
        ps.axisOfRotation[i] = Vector3f(v + 4, 0, 0);
    for (int k = 0; k < 3; ++k)
    {
        // Optional streams are empty arrays while they are off, so the per-axis ones are tested by
        // size before they are written.
        if (!ps.rotation[k].empty())
            ps.rotation[k][i] = v + 5 + k;
        if (!ps.rotationalSpeed[k].empty())
            ps.rotationalSpeed[k][i] = v + 8 + k;
    }
    ps.size[i] = v + 11;
    ps.color[i] = ColorRGBA32(uint8_t(i), uint8_t(tag), 3, 4);
    ps.randomSeed[i] = uint32_t(v) + 12u;
    ps.agePercent[i] = v + 13;
    ps.invStartLifetime[i] = v + 14;
    for (int k = 0; k < ps.numEmitAccumulators; ++k)
        ps.emitAccumulator[k][i] = v + 15 + k;
}

// Streams must be switched on before this call to receive tagged values; one switched on later
// holds whatever the storage fills it with.
void MakeParticles(ParticleSystemParticles& ps, size_t count, float tag)
{
    ps.array_resize(count);
    for (size_t i = 0; i < count; ++i)
        FillParticle(ps, i, tag);
}

// Every present stream of particle a of x equals particle b of y, field by field.
void ExpectSameParticle(const ParticleSystemParticles& x, size_t a, const ParticleSystemParticles& y, size_t b,
                        bool axis, bool accumulators)
{
    SCOPED_TRACE("particle " + std::to_string(a) + " vs " + std::to_string(b));
    // Only x is compared for vectors, since FillParticle puts the identifying value there. Which
    // optional streams are compared is decided by x alone, so y must have the same ones switched
    // on.
    EXPECT_EQ(x.position[a].x, y.position[b].x);
    EXPECT_EQ(x.velocity[a].x, y.velocity[b].x);
    EXPECT_EQ(x.animatedVelocity[a].x, y.animatedVelocity[b].x);
    if (x.usesInitialVelocity)
    {
        EXPECT_EQ(x.initialVelocity[a].x, y.initialVelocity[b].x);
    }
    if (axis)
    {
        EXPECT_EQ(x.axisOfRotation[a].x, y.axisOfRotation[b].x);
    }
    for (int k = 0; k < 3; ++k)
    {
        if (!x.rotation[k].empty())
        {
            EXPECT_EQ(x.rotation[k][a], y.rotation[k][b]) << k;
        }
        if (!x.rotationalSpeed[k].empty())
        {
            EXPECT_EQ(x.rotationalSpeed[k][a], y.rotationalSpeed[k][b]) << k;
        }
    }
    EXPECT_EQ(x.size[a], y.size[b]);
    EXPECT_EQ(x.color[a], y.color[b]);
    EXPECT_EQ(x.randomSeed[a], y.randomSeed[b]);
    EXPECT_EQ(x.agePercent[a], y.agePercent[b]);
    EXPECT_EQ(x.invStartLifetime[a], y.invStartLifetime[b]);
    if (accumulators)
        for (int k = 0; k < x.numEmitAccumulators; ++k)
        {
            EXPECT_EQ(x.emitAccumulator[k][a], y.emitAccumulator[k][b]) << k;
        }
}

// Every optional stream on, so that each field of a record has a place.
void UseEveryStream(ParticleSystemParticles& ps)
{
    ps.SetUsesAxisOfRotation();
    ps.SetUsesEmitAccumulator(2);
    ps.SetUses3DRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetUsesInitialVelocity();
}
} // namespace

TEST(ParticleStorage, OptionalStreamsAppearInEitherOrderAndNeverShrink)
{
    // Rotational speed alone creates just the z stream, and x and y of both rotation and speed
    // appear once 3D rotation is on. The result must not depend on the order of the two calls.
    // Asking for fewer accumulators than are present keeps the larger number.
    struct Case
    {
        const char* name;
        void (*setUp)(ParticleSystemParticles&);
        bool speedX, speedY, speedZ, rotX, rotY;
        int accumulators;
    } cases[] = {
        {"speed then 3D",
         [](ParticleSystemParticles& p)
         {
             p.SetUsesRotationalSpeed();
             p.SetUses3DRotation();
         },
         true, true, true, true, true, 0},
        {"3D then speed",
         [](ParticleSystemParticles& p)
         {
             p.SetUses3DRotation();
             p.SetUsesRotationalSpeed();
         },
         true, true, true, true, true, 0},
        {"speed alone", [](ParticleSystemParticles& p) { p.SetUsesRotationalSpeed(); }, false, false, true, false,
         false, 0},
        {"3D alone", [](ParticleSystemParticles& p) { p.SetUses3DRotation(); }, false, false, false, true, true, 0},
        {"accumulators 2 then 1",
         [](ParticleSystemParticles& p)
         {
             p.SetUsesEmitAccumulator(2);
             p.SetUsesEmitAccumulator(1);
         },
         false, false, false, false, false, 2},
        {"accumulators 1 then 2",
         [](ParticleSystemParticles& p)
         {
             p.SetUsesEmitAccumulator(1);
             p.SetUsesEmitAccumulator(2);
         },
         false, false, false, false, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemParticles ps;
        // The five particles exist before the streams are switched on, so each new stream has to
        // be sized to them at once instead of waiting for the next resize.
        MakeParticles(ps, 5, 1);
        c.setUp(ps);
        EXPECT_TRUE(ps.CheckConsistency());
        const bool present[5] = {c.speedX, c.speedY, c.speedZ, c.rotX, c.rotY};
        const dynamic_array<float>* streams[5] = {&ps.rotationalSpeed[0], &ps.rotationalSpeed[1],
                                                  &ps.rotationalSpeed[2], &ps.rotation[0], &ps.rotation[1]};
        for (int s = 0; s < 5; ++s)
        {
            // This is an assertion that ends the test, because a wrong size would make the loop
            // over the values meaningless.
            ASSERT_EQ(streams[s]->size(), present[s] ? 5u : 0u) << s;
            for (float v : *streams[s])
                EXPECT_EQ(v, 0.0f) << s;
        }
        EXPECT_EQ(ps.numEmitAccumulators, c.accumulators);
        for (int k = 0; k < c.accumulators; ++k)
            EXPECT_EQ(ps.emitAccumulator[k].size(), 5u);
    }
}

TEST(ParticleStorage, NewAxisAndInitialVelocityStreamsAreFilledAsSpecified)
{
    ParticleSystemParticles ps;
    MakeParticles(ps, 3, 1);
    ps.SetUsesAxisOfRotation();
    ps.SetUsesInitialVelocity();
    // An axis of (0, 1, 0) is the expected default, so particles that existed before the stream
    // still have a usable unit axis, while the initial velocity starts at zero.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ps.axisOfRotation[i].y, 1.0f);
        EXPECT_EQ(ps.axisOfRotation[i].x + ps.axisOfRotation[i].z, 0.0f);
        EXPECT_EQ(ps.initialVelocity[i].x + ps.initialVelocity[i].y + ps.initialVelocity[i].z, 0.0f);
    }
    EXPECT_TRUE(ps.CheckConsistency());
}

TEST(ParticleStorage, ScriptRecordsRoundTripAgeAsPercentAndStartLifetimeZeroIsBorn)
{
    // Age is stored as 100 * (1 - lifetime / startLifetime): 0.5 of 2.0 gives 75, with 0.5 as the
    // inverse start lifetime. Going back, 1 / 0.5 = 2.0 and a quarter of that is 0.5. A start
    // lifetime of zero gives age 0 and an infinite inverse, which reads back as 0 for both.
    // Negative zero must also give positive infinity, although a plain division would give
    // negative infinity.
    struct Case
    {
        float lifetime, startLifetime;
        float agePercent, invStartLifetime;
        float backLifetime, backStart;
    } cases[] = {
        {0.5f, 2.0f, 75.0f, 0.5f, 0.5f, 2.0f},
        {2.0f, 2.0f, 0.0f, 0.5f, 2.0f, 2.0f},
        {0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
        {3.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
        {3.0f, -0.0f, 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lifetime) + "/" + std::to_string(c.startLifetime));
        // Path 0 overwrites particles that already exist, path 1 appends new ones; both must
        // convert the lifetimes alike.
        for (int path = 0; path < 2; ++path)
        {
            ParticleSystemParticles ps;
            ps.SetUsesAxisOfRotation();
            ps.SetUsesEmitAccumulator(2);
            ParticleSystemParticle r = Record(1);
            r.lifetime = c.lifetime;
            r.startLifetime = c.startLifetime;
            if (path == 0)
            {
                ps.array_resize(1);
                ps.CopyFromArrayAOS(&r, 1);
            }
            else
                ps.AddParticles(&r, 1, Vector3f());
            EXPECT_EQ(ps.agePercent[0], c.agePercent) << path;
            EXPECT_EQ(ps.invStartLifetime[0], c.invStartLifetime) << path;
            ParticleSystemParticle back{};
            ps.CopyToArrayAOS(&back, 1);
            EXPECT_EQ(back.lifetime, c.backLifetime) << path;
            EXPECT_EQ(back.startLifetime, c.backStart) << path;
        }
    }
}

TEST(ParticleStorage, CopyFromAndToArrayAOSKeepEveryFieldWithAllStreams)
{
    ParticleSystemParticles ps;
    UseEveryStream(ps);
    std::vector<ParticleSystemParticle> in = {Record(1), Record(40), Record(90)};
    // CopyFromArrayAOS writes into existing particles, so the storage is sized first; AddParticles
    // does its own growing.
    ps.array_resize(in.size());
    ps.CopyFromArrayAOS(in.data(), in.size());
    std::vector<ParticleSystemParticle> out(in.size());
    ps.CopyToArrayAOS(out.data(), out.size());
    // The byte comparison covers all fields at once. It holds only with every stream on, since a
    // field without a stream cannot come back.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(std::memcmp(&in[i], &out[i], sizeof(ParticleSystemParticle)), 0) << i;
}

TEST(ParticleStorage, CopyToArrayAOSWithoutOptionalStreamsGivesZeros)
{
    ParticleSystemParticles ps;
    ParticleSystemParticle r = Record(5);
    // The initial velocity passed here has no stream to go to, so it is dropped and reads back as
    // zero. Of the rotation only z has a stream of its own by default, which is why x and y are
    // lost and z is kept.
    ps.AddParticles(&r, 1, Vector3f(9, 9, 9));
    ParticleSystemParticle out = Record(77); // angularVelocity is left as the caller had it
    ps.CopyToArrayAOS(&out, 1);
    EXPECT_EQ(out.rotation.x, 0.0f);
    EXPECT_EQ(out.rotation.y, 0.0f);
    EXPECT_EQ(out.rotation.z, r.rotation.z);
    EXPECT_EQ(out.initialVelocity.x, 0.0f);
    EXPECT_EQ(out.angularVelocity.x, Record(77).angularVelocity.x);
    EXPECT_EQ(out.animatedVelocity.x, 0.0f); // AddParticles starts without animated velocity
}

TEST(ParticleStorage, AddParticlesAppendsRoundsTheReservationAndSetsInitialVelocity)
{
    ParticleSystemParticles ps;
    ps.SetUsesInitialVelocity();
    ps.SetUsesEmitAccumulator(1);
    MakeParticles(ps, 5, 2);
    const std::vector<ParticleSystemParticle> records = {Record(1), Record(2), Record(3)};
    ps.AddParticles(records.data(), records.size(), Vector3f(7, 8, 9));
    ASSERT_EQ(ps.array_size(), 8u);
    EXPECT_TRUE(ps.CheckConsistency());
    // Growing from 5 to 8 particles reserves a multiple of 64, so capacity is at least 64 here,
    // and the last stream must follow the same rounding as the first.
    EXPECT_EQ(ps.position.capacity() % 64, 0u);
    EXPECT_GE(ps.invStartLifetime.capacity(), 64u);
    EXPECT_EQ(ps.initialVelocity[4].x, 2007.0f); // untouched
    for (size_t i = 5; i < 8; ++i)
    {
        // The initial velocity comes from the argument, not from the record, whose own field holds
        // other values. The accumulators likewise start at 0 although the records carry nonzero
        // ones.
        EXPECT_EQ(ps.initialVelocity[i].x, 7.0f);
        EXPECT_EQ(ps.initialVelocity[i].z, 9.0f);
        EXPECT_EQ(ps.position[i].x, records[i - 5].position.x);
        EXPECT_EQ(ps.emitAccumulator[0][i], 0.0f);
        EXPECT_EQ(ps.agePercent[i], 75.0f);
    }
}

TEST(ParticleStorage, NonFiniteScriptValuesBecomeZeroWithOneWarningPerCall)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Four bad values are spread over three records, yet the call gives a single warning. In the
    // third record both lifetimes become 0, which then falls under the rule for a zero start
    // lifetime and gives age 0 instead of a NaN from 0 / 0.
    std::vector<ParticleSystemParticle> records = {Record(1), Record(2), Record(3)};
    records[0].position.x = nan;
    records[1].size = inf;
    records[2].lifetime = -inf;
    records[2].startLifetime = nan;
    ParticleSystemParticles ps;
    CapturedLog log;
    ps.AddParticles(records.data(), records.size(), Vector3f());
    EXPECT_EQ(log.Count("non-finite"), 1u);
    EXPECT_EQ(ps.position[0].x, 0.0f);
    EXPECT_EQ(ps.size[1], 0.0f);
    EXPECT_EQ(ps.agePercent[2], 0.0f);
    for (float age : ps.agePercent)
        EXPECT_TRUE(std::isfinite(age));
    log.Clear();
    // The warning is per call and not once per run: after the log is cleared, a second call with a
    // bad record must warn again.
    ps.AddParticles(records.data() + 1, 1, Vector3f());
    EXPECT_EQ(log.Count("non-finite"), 1u);
}

// Every float word of a record, each special value in turn, through both ways in: the stored
// particle equals the one stored from the same record with 0 in that word, with one warning; the
// colour and the seed (words 22, 23) are taken as any bits.
TEST(ParticleStorage, EachNonFiniteWordOfARecordIsStoredAsZero)
{
    constexpr size_t kWords = sizeof(ParticleSystemParticle) / sizeof(float);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
    // Writes the word through its bytes with memcpy, so any field can be hit by its index without
    // naming it and without breaking the aliasing rules.
    auto withWord = [](size_t word, float value)
    {
        ParticleSystemParticle record = Record(40);
        std::memcpy(reinterpret_cast<unsigned char*>(&record) + word * sizeof(float), &value, sizeof(float));
        return record;
    };
    // Stores one record and reads it back. All streams must be on: CopyToArrayAOS leaves
    // angularVelocity untouched without its stream, and out is not filled beforehand, so the byte
    // comparison would meet undefined contents.
    auto stored = [](const ParticleSystemParticle& record, bool add)
    {
        ParticleSystemParticles ps;
        UseEveryStream(ps);
        if (add)
            ps.AddParticles(&record, 1, Vector3f(1.0f, 2.0f, 3.0f));
        else
        {
            ps.array_resize(1);
            ps.CopyFromArrayAOS(&record, 1);
        }
        ParticleSystemParticle out;
        ps.CopyToArrayAOS(&out, 1);
        return out;
    };
    for (bool add : {false, true})
        for (size_t word = 0; word < kWords; ++word)
        {
            if (word == 22 || word == 23)
                continue;
            // The expected result comes from the same path with 0 in the word, so the test need
            // not know what each field turns into. For example, a zero in startLifetime changes
            // both the age and the inverse.
            const ParticleSystemParticle zeroed = stored(withWord(word, 0.0f), add);
            for (float special : specials)
            {
                CapturedLog log;
                const ParticleSystemParticle out = stored(withWord(word, special), add);
                EXPECT_EQ(std::memcmp(&out, &zeroed, sizeof(out)), 0) << "word " << word << " add " << add;
                // The warning is expected even for words that AddParticles replaces by its own
                // values, such as the initial velocity: the record is checked, not just what is
                // kept of it.
                EXPECT_EQ(log.Count("non-finite"), 1u) << "word " << word << " add " << add;
            }
        }
    CapturedLog log;
    ParticleSystemParticle odd = Record(40);
    // These bits read as a float are a NaN, so a check that ran over the colour or the seed would
    // zero them and warn.
    const uint32_t allBits = 0xffffffffu;
    odd.color = ColorRGBA32(allBits);
    odd.randomSeed = allBits;
    const ParticleSystemParticle out = stored(odd, false);
    EXPECT_EQ(std::memcmp(&out, &odd, sizeof(out)), 0);
    EXPECT_EQ(log.Count("non-finite"), 0u);
}

// Many records in one call go over in blocks, the ages four at a time: every stream must hold
// the bits each record gives alone, at every place in a block and past a block with a record
// that is not finite, under both lifetime rules and with or without the optional streams.
TEST(ParticleStorage, ManyRecordsInOneCallAreStoredAsEachAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs include lifetimes above the start lifetime, zero, negative zero and negative
    // starts. In {-1e30f, 1e-30f} the quotient is about -1e60, beyond the range of a float, so the
    // age would be infinite without a limit.
    const float lifetimes[][2] = {{0.5f, 2.0f}, {2.0f, 2.0f}, {0.0f, 0.0f},     {3.0f, 0.0f},    {3.0f, -0.0f},
                                  {3.0f, 2.0f}, {1.0f, 3.0f}, {-1e30f, 1e-30f}, {-0.5f, 0.001f}, {7.0f, -2.0f}};
    std::vector<ParticleSystemParticle> records;
    // 45 is not a multiple of four, so one record is left over after the groups of four. The ten
    // lifetime pairs repeat out of step with the groups: the first pair is at indices 0 and 10,
    // that is, at places 0 and 2 of a group.
    for (size_t i = 0; i < 45; ++i)
    {
        ParticleSystemParticle r = Record(float(i));
        r.lifetime = lifetimes[i % std::size(lifetimes)][0];
        r.startLifetime = lifetimes[i % std::size(lifetimes)][1];
        records.push_back(r);
    }
    records[21].position.y = nan;
    records[38].lifetime = nan;
    // Comparing bits tells 0.0f from -0.0f, which a float comparison takes as equal.
    auto bits = [](float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof(u));
        return u;
    };
    for (bool every : {false, true})
        for (auto rule : {ParticleSystemParticles::kLifetimeAsGiven, ParticleSystemParticles::kClampLifetimeToStart})
        {
            SCOPED_TRACE(std::string(every ? "every stream" : "plain streams") + ", rule " + std::to_string(rule));
            ParticleSystemParticles all;
            if (every)
                UseEveryStream(all);
            all.array_resize(records.size());
            CapturedLog log;
            all.CopyFromArrayAOS(records.data(), records.size(), rule);
            // Two records are bad but the call warns once. The count has to be read before the
            // loop below, where records 21 and 38 are copied alone and warn again into the same
            // log.
            EXPECT_EQ(log.Count("non-finite"), 1u);
            std::vector<ParticleSystemParticle> back(records.size()), backAlone(records.size());
            // Both buffers start as zero bytes because CopyToArrayAOS does not write every field
            // when streams are missing; leftovers there would make equal particles compare as
            // different.
            std::memset(static_cast<void*>(back.data()), 0, back.size() * sizeof(ParticleSystemParticle));
            std::memset(static_cast<void*>(backAlone.data()), 0, backAlone.size() * sizeof(ParticleSystemParticle));
            all.CopyToArrayAOS(back.data(), back.size());
            for (size_t i = 0; i < records.size(); ++i)
            {
                ParticleSystemParticles alone;
                if (every)
                    UseEveryStream(alone);
                alone.array_resize(1);
                alone.CopyFromArrayAOS(&records[i], 1, rule);
                EXPECT_EQ(bits(all.agePercent[i]), bits(alone.agePercent[0])) << i;
                EXPECT_EQ(bits(all.invStartLifetime[i]), bits(alone.invStartLifetime[0])) << i;
                EXPECT_TRUE(std::isfinite(all.agePercent[i])) << i;
                // Every other stream, through the records it reads back as.
                alone.CopyToArrayAOS(&backAlone[i], 1);
                EXPECT_EQ(std::memcmp(&back[i], &backAlone[i], sizeof(ParticleSystemParticle)), 0) << i;
            }
        }
}

TEST(ParticleStorage, MergeCopiesExactlyTheStreamsItIsAskedForPerCombination)
{
    // Every combination of the optional streams and of the two copy flags.
    for (int mask = 0; mask < 64; ++mask)
    {
        SCOPED_TRACE("mask " + std::to_string(mask));
        // Bits 1, 2, 4 and 8 choose the streams, 16 and 32 the copy flags. Axis and at least one
        // accumulator stay on in all cases, so that there is something to copy or to keep. Source
        // and destination are configured alike.
        auto configure = [mask](ParticleSystemParticles& p)
        {
            if (mask & 1)
                p.SetUsesInitialVelocity();
            if (mask & 2)
                p.SetUses3DRotation();
            if (mask & 4)
                p.SetUsesRotationalSpeed();
            p.SetUsesAxisOfRotation();
            p.SetUsesEmitAccumulator((mask & 8) ? 2 : 1);
        };
        const bool copyAxis = (mask & 16) != 0;
        const bool copyAccumulators = (mask & 32) != 0;
        ParticleSystemParticles dst, src;
        configure(dst);
        configure(src);
        MakeParticles(dst, 4, 1);
        MakeParticles(src, 3, 2);
        // Holds what dst contains just before the merge: seven particles with tag 1. It is the
        // reference for everything the merge must leave alone.
        ParticleSystemParticles before;
        configure(before);
        MakeParticles(before, 7, 1);
        // The merge does not grow the destination, so room for 4 + 3 particles is made first.
        dst.array_resize(7);
        for (size_t i = 4; i < 7; ++i)
            FillParticle(dst, i, 1); // what the merge must overwrite, or keep when not asked
        dst.array_merge_preallocated(src, 4, copyAxis, copyAccumulators);
        EXPECT_TRUE(dst.CheckConsistency());
        for (size_t i = 0; i < 4; ++i)
            ExpectSameParticle(dst, i, before, i, true, true);
        // Source particle 0 lands at place 4. Its size goes from 1000 + 4 + 11 = 1015 to 2000 + 0
        // + 11 = 2011, while an axis that is not asked for keeps its x of 1008 instead of taking
        // 2004.
        for (size_t i = 0; i < 3; ++i)
        {
            ExpectSameParticle(dst, 4 + i, src, i, copyAxis, copyAccumulators);
            if (!copyAxis)
            {
                EXPECT_EQ(dst.axisOfRotation[4 + i].x, before.axisOfRotation[4 + i].x);
            }
            if (!copyAccumulators)
            {
                EXPECT_EQ(dst.emitAccumulator[0][4 + i], before.emitAccumulator[0][4 + i]);
            }
        }
    }
}

// Checks the two primitives that removing and reordering particles rest on. They must move every
// optional stream together with the fixed ones, or a particle would carry on with another one's
// data.
TEST(ParticleStorage, KillByAssignAndSwapKeepEveryStreamAligned)
{
    ParticleSystemParticles ps;
    ps.SetUsesInitialVelocity();
    ps.SetUsesAxisOfRotation();
    ps.SetUses3DRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetUsesEmitAccumulator(2);
    MakeParticles(ps, 6, 3);
    // An untouched twin with the same streams and tag, since the values in ps move during the
    // test.
    ParticleSystemParticles reference;
    reference.SetUsesInitialVelocity();
    reference.SetUsesAxisOfRotation();
    reference.SetUses3DRotation();
    reference.SetUsesRotationalSpeed();
    reference.SetUsesEmitAccumulator(2);
    MakeParticles(reference, 6, 3);

    // Kill particle 1: the last one moves into its place.
    ps.element_assign(1, 5);
    // The copy into place 1 has to come before the shrink, because the source is the last element,
    // which the shrink removes.
    ps.array_resize(5);
    EXPECT_TRUE(ps.CheckConsistency());
    ExpectSameParticle(ps, 1, reference, 5, true, true);
    ExpectSameParticle(ps, 0, reference, 0, true, true);

    ps.element_swap(0, 4);
    ExpectSameParticle(ps, 0, reference, 4, true, true);
    ExpectSameParticle(ps, 4, reference, 0, true, true);
}

TEST(ParticleStorage, TheSortRemapMovesEveryStreamOfEachParticleToItsSortedPlace)
{
    // 5 particles keep their swaps on the stack, 600 do not; the shuffles have cycles of many
    // lengths, and one order is the storage order (no swap at all).
    std::mt19937 random(7);
    for (size_t count : {size_t(5), size_t(600)})
        for (int shuffle = 0; shuffle < 3; ++shuffle)
        {
            SCOPED_TRACE(std::to_string(count) + " particles, shuffle " + std::to_string(shuffle));
            ParticleSystemParticles ps, reference;
            for (ParticleSystemParticles* p : {&ps, &reference})
            {
                p->SetUsesInitialVelocity();
                p->SetUsesAxisOfRotation();
                p->SetUses3DRotation();
                p->SetUsesRotationalSpeed();
                p->SetUsesEmitAccumulator(2);
                MakeParticles(*p, count, 2);
            }
            std::vector<uint32_t> order(count);
            for (size_t i = 0; i < count; ++i)
                order[i] = uint32_t(i);
            if (shuffle > 0)
                std::shuffle(order.begin(), order.end(), random);
            // The sorted list: place p shows the particle stored at order[p].
            std::vector<ParticleSort> sorts(count);
            // The second member just falls with the place and takes no part in the expected
            // result, which depends on the stored index alone.
            for (size_t p = 0; p < count; ++p)
                sorts[p] = ParticleSort{order[p], uint32_t(count - p)};
            ApplySortRemap(sorts.data(), ps);
            EXPECT_TRUE(ps.CheckConsistency());
            // With order = {2, 0, 1}, place 0 must hold what was stored at 2, place 1 what was at
            // 0 and place 2 what was at 1. The reversed reading, moving particle p to order[p],
            // would fail here.
            for (size_t p = 0; p < count; ++p)
                ExpectSameParticle(ps, p, reference, order[p], true, true);
            // Stops after the first failing round, as hundreds of particles could each report many
            // streams.
            if (::testing::Test::HasFailure())
                return;
        }
}

// ---- collision events ----------------------------------------------------------------

namespace
{
// The tag can be read back from two fields, as intersection.x and as ten times itself in the
// collider ID, so a test can tell which event it was given.
ParticleCollisionEvent Event(int receiver, float tag)
{
    ParticleCollisionEvent e{};
    e.intersection = Vector3f(tag, 0, 0);
    e.colliderInstanceID = int(tag) * 10;
    e.receiverInstanceID = receiver;
    return e;
}
} // namespace

// Follows events through the two arrays. New events go to the write array and stay invisible to
// GetCollisionEventCount until a swap; sorting works on the write array and so belongs before the
// swap.
TEST(ParticleStorage, CollisionEventArraysSwapAndSwitchingOffClears)
{
    ParticleSystemParticles ps;
    ps.SetUsesCollisionEvents(true);
    CollisionEvents& events = ps.collisionEvents;
    events.AddEvent(Event(5, 1));
    events.AddEvent(Event(3, 2));
    EXPECT_EQ(events.GetCollisionEventCount(), 0);
    events.SortCollisionEventThreadArray();
    EXPECT_EQ(events.WriteArray()[0].receiverInstanceID, 3);
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 2);
    events.AddEvent(Event(9, 3)); // goes to the other array
    EXPECT_EQ(events.GetCollisionEventCount(), 2);
    EXPECT_EQ(events.WriteArray().size(), 1u);
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 1);
    // Two swaps bring the array with the single event back to the reading side. Its count must be
    // 0, which shows that swapping discards events once they have been readable.
    events.SwapCollisionEventArrays();
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 0);
    EXPECT_EQ(events.WriteArray().size(), 0u);

    // Puts one event into each array, so that switching off has to empty both and not just the
    // readable one.
    events.AddEvent(Event(1, 1));
    events.SwapCollisionEventArrays();
    events.AddEvent(Event(1, 1));
    ps.SetUsesCollisionEvents(false);
    EXPECT_FALSE(ps.GetUsesCollisionEvents());
    EXPECT_EQ(events.GetCollisionEventCount(), 0);
    EXPECT_EQ(events.WriteArray().size(), 0u);
}

namespace
{
// The log lives in a function static because the message handler is a plain function without
// access to the fixture. It keeps its contents between tests until someone clears it.
std::vector<std::string>& Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}

// What a receiving script does after a message is recorded, as a behaviour's handler might.
std::function<void(Orvane::Component&)>& Reaction()
{
    static std::function<void(Orvane::Component&)> s_Reaction;
    return s_Reaction;
}

// Logs the message as "hearer <- named object". The log entry is written before the reaction runs,
// because the reaction may destroy the component; nothing touches self afterwards.
void OnCollision(void* receiver, int, MessageData& data)
{
    auto* self = static_cast<Orvane::Component*>(receiver);
    Received().push_back(std::string(self->GetGameObject().GetName()) + " <- " + data.GetObject()->GetName());
    if (Reaction())
        Reaction()(*self);
}

// Records each collision message with the game object it names.
class CollisionListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(CollisionListener, Orvane::Component, 56, "CollisionListener")
public:
    CollisionListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        // The handler is registered with GameObject as the class of the message's object, which
        // OnCollision relies on when it asks that object for its name.
        Orvane::GameObject::RegisterMessageHandler(kClassID, kParticleCollisionEvent, &OnCollision,
                                                   Orvane::GameObject::kClassID);
    }
};
ORVANE_IMPLEMENT_OBJECT(CollisionListener, false)

void RegisterCollisionListener()
{
    RegisterInitializeClassCallback(CollisionListener::kClassID, &CollisionListener::RegisterClass,
                                    &CollisionListener::InitializeClass, nullptr, nullptr);
}

// Two registration functions share RegisterCollisionListener: this one for tests that need only
// the object model, the next for tests with real particle systems. Each registers its base classes
// before the listener derived from them.
void RegisterCollisionTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterCollisionListener();
}

void RegisterCollisionAndParticleClasses()
{
    ParticleSystemTimeFixture::RegisterParticleClasses();
    RegisterCollisionListener();
}

class ParticleCollisionMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared here because an earlier test may have left messages in the shared log.
        Received().clear();
        ObjectModelTesting::StartObjectModel(&RegisterCollisionTestClasses);
    }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    Orvane::Component& Listener(const char* name)
    {
        Orvane::GameObject& go = ObjectModelTesting::MakeGameObject(name, "CollisionListener");
        return ObjectModelTesting::Get<CollisionListener>(go);
    }
};
} // namespace

TEST_F(ParticleCollisionMessages, OneMessagePairPerReceiverRunAndMissingIDsAreRetried)
{
    Orvane::Component& system = Listener("system");
    Orvane::Component& a = Listener("a");
    Orvane::Component& b = Listener("b");
    // An ID that is taken to belong to no object, standing in for a receiver that has gone since
    // the collision.
    const int missing = 987654;
    CollisionEvents events;
    // A missing ID is not remembered, so a run of a's broken only by it stays one run.
    for (int id : {a.GetInstanceID(), a.GetInstanceID(), missing, a.GetInstanceID(), b.GetInstanceID(),
                   b.GetInstanceID(), missing, missing, a.GetInstanceID()})
        events.AddEvent(Event(id, 1));
    // Sending reads the array that was swapped out, so without this swap there would be nothing to
    // deliver.
    events.SwapCollisionEventArrays();
    events.SendCollisionEvents(system);
    // The nine events make three runs: a (three events with a missing one between), b (two) and a
    // again. Each run gives two messages, first to the system and then to the receiver. Receiver a
    // is heard twice because the events were not sorted; equal receivers are joined only when they
    // are neighbours.
    EXPECT_EQ(Received(), (std::vector<std::string>{"system <- a", "a <- system", "system <- b", "b <- system",
                                                    "system <- a", "a <- system"}));

    // A component without a game object is skipped the same way.
    Received().clear();
    // This component can be found by its instance ID but was never added to a game object, so
    // there is no object to send to or to name.
    auto* detached = static_cast<Orvane::Component*>(
        Object::Produce(CollisionListener::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    CollisionEvents others;
    others.AddEvent(Event(detached->GetInstanceID(), 1));
    others.AddEvent(Event(b.GetInstanceID(), 1));
    others.SwapCollisionEventArrays();
    others.SendCollisionEvents(system);
    EXPECT_EQ(Received(), (std::vector<std::string>{"system <- b", "b <- system"}));
}

TEST_F(ParticleCollisionMessages, GetCollisionEventsStartsAtTheFirstEventOfTheGameObject)
{
    Orvane::Component& a = Listener("a");
    Orvane::Component& b = Listener("b");
    CollisionEvents events;
    events.AddEvent(Event(a.GetInstanceID(), 1));
    events.AddEvent(Event(b.GetInstanceID(), 2));
    events.AddEvent(Event(b.GetInstanceID(), 3));
    events.AddEvent(Event(a.GetInstanceID(), 4));
    events.SwapCollisionEventArrays();
    MonoParticleCollisionEvent out[4]{};
    // The events hold component IDs while the query takes a game object's ID, so the match goes
    // through the component's owner. The copy starts at b's first event and runs to the end of the
    // list: tags 2, 3 and 4, the last of which belongs to a. That is why the result is 3 and
    // out[2] has collider ID 40.
    EXPECT_EQ(events.GetCollisionEvents(b.GetGameObject().GetInstanceID(), out, 4), 3);
    EXPECT_EQ(out[0].intersection.x, 2.0f);
    EXPECT_EQ(out[2].colliderInstanceID, 40);
    // The capacity passed in limits the result even though more events would follow; an ID with no
    // event gives 0.
    EXPECT_EQ(events.GetCollisionEvents(b.GetGameObject().GetInstanceID(), out, 1), 1);
    EXPECT_EQ(events.GetCollisionEvents(12345, out, 4), 0);
}

// Playing systems whose collision messages reach listening scripts; what a script does in its
// handler (destroy objects, start other systems) must not leave the delivery on freed memory.
class ParticleCollisionScripts : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    ParticleCollisionScripts() : TimedParticleTest(&RegisterCollisionAndParticleClasses) {}
    void SetUp() override
    {
        TimedParticleTest::SetUp();
        Received().clear();
        // The reaction is emptied here and again in TearDown before the base class shuts down, so
        // objects torn down there cannot run a test's lambda, which refers to locals that are gone
        // by then.
        Reaction() = nullptr;
    }
    void TearDown() override
    {
        Reaction() = nullptr;
        TimedParticleTest::TearDown();
    }

    // A playing system on a listening object, with collision messages on.
    static ParticleSystem& PlayingSystem(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", "CollisionListener", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.GetCollisionModule().SetCollisionMessages(true);
        ps.Play(false);
        return ps;
    }
    static Orvane::GameObject& Receiver(const char* name)
    {
        return CreateGameObject(name, "Transform", "CollisionListener", nullptr);
    }
    // Adds the events straight to the system's write array, in place of a simulated collision.
    // They are delivered by the next EndUpdateAll. Calls for one receiver after another give one
    // run each.
    static void Collides(ParticleSystem& ps, Orvane::GameObject& receiver, int count)
    {
        const int id = receiver.QueryComponent<CollisionListener>()->GetInstanceID();
        for (int i = 0; i < count; ++i)
            ps.GetParticles().collisionEvents.AddEvent(Event(id, float(i + 1)));
    }
};

TEST_F(ParticleCollisionScripts, AHandlerDestroyingObjectsOrStartingSystemsEndsOnlyWhatIsGone)
{
    // The game objects of one run, by instance ID.
    struct Scene
    {
        // Instance IDs are kept instead of pointers, because a reaction may destroy any of these
        // objects, and a lookup by ID then gives null where a pointer would dangle.
        int ps = 0, other = 0, a = 0, b = 0, c = 0;
        std::vector<int> started;
    };
    struct Case
    {
        const char* name;
        // What the handler does at the first message of the run; the messages heard.
        std::function<void(Orvane::Component&, Scene&)> reaction;
        std::vector<std::string> received;
    };
    // Each case shows where delivery stops. When ps destroys itself on its first message, a hears
    // nothing and the run for b is dropped, but the other system still delivers. When a is
    // destroyed, only its own message is missing. The 200 started systems have no events, so the
    // messages stay as in an undisturbed run, even though the list has grown during the walk.
    const std::vector<Case> cases = {
        {"the system's object is destroyed by its own handler",
         [](Orvane::Component& self, Scene&) { DestroyObjectHighLevel(&self.GetGameObject()); },
         {"ps <- a", "other <- c", "c <- other"}},
        {"the other listed system is destroyed",
         [](Orvane::Component&, Scene& scene) { DestroyObjectHighLevel(Object::IDToPointer(scene.other)); },
         {"ps <- a", "a <- ps", "ps <- b", "b <- ps"}},
        {"the receiver is destroyed before it hears",
         [](Orvane::Component&, Scene& scene) { DestroyObjectHighLevel(Object::IDToPointer(scene.a)); },
         {"ps <- a", "ps <- b", "b <- ps", "other <- c", "c <- other"}},
        {"many systems are started, growing the list being walked",
         [](Orvane::Component&, Scene& scene)
         {
             for (int i = 0; i < 200; ++i)
             {
                 Orvane::GameObject& go = CreateGameObject("started", "Transform", "ParticleSystem", nullptr);
                 go.QueryComponent<ParticleSystem>()->Play(false);
                 scene.started.push_back(go.GetInstanceID());
             }
         },
         {"ps <- a", "a <- ps", "ps <- b", "b <- ps", "other <- c", "c <- other"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ParticleSystem& ps = PlayingSystem("ps");
        ParticleSystem& other = PlayingSystem("other");
        Orvane::GameObject& a = Receiver("a");
        Orvane::GameObject& b = Receiver("b");
        Orvane::GameObject& c = Receiver("c");
        Scene scene{ps.GetGameObject().GetInstanceID(),
                    other.GetGameObject().GetInstanceID(),
                    a.GetInstanceID(),
                    b.GetInstanceID(),
                    c.GetInstanceID(),
                    {}};
        // Enough events that their array is not a small one a freed block could still hold.
        Collides(ps, a, 40);
        Collides(ps, b, 40);
        Collides(other, c, 2);
        Received().clear();
        bool first = true;
        // The lambda refers to first, test and scene by reference, so it must be removed before
        // this iteration ends; that happens right after the update.
        Reaction() = [&](Orvane::Component& self)
        {
            // The flag is cleared before the reaction is called, so the reaction runs once per
            // case even if it were to cause another message.
            if (std::exchange(first, false))
                test.reaction(self, scene);
        };
        ParticleSystem::EndUpdateAll();
        Reaction() = nullptr;
        EXPECT_EQ(Received(), test.received);
        std::vector<int> objects = {scene.ps, scene.other, scene.a, scene.b, scene.c};
        objects.insert(objects.end(), scene.started.begin(), scene.started.end());
        // Some objects are already gone, depending on the case, so each one is looked up again by
        // ID and skipped when the lookup gives null.
        for (int id : objects)
            if (Object* go = Object::IDToPointer(id))
                DestroyObjectHighLevel(go);
        // Destroying a playing system must take it off the active list; an entry left behind would
        // also be walked in the next case.
        EXPECT_TRUE(GetParticleSystemManagerPtr()->activeEmitters.empty());
    }
}

TEST(ParticleStorageThreaded, OwnerCountFromTwoThreadsDeletesOnceAtTheLastRelease)
{
    for (int round = 0; round < 50; ++round)
    {
        // A new storage starts with one owner, the share of this thread, which is released after
        // the first join below.
        auto* ps = new ParticleSystemParticles();
        std::atomic<int> deletions{0};
        auto worker = [ps, &deletions]
        {
            // Each round takes a share and gives it back at once. As a lasting share is held
            // during the whole loop, RemoveOwner must not report the last release here; if it did,
            // the total would exceed 1.
            for (int i = 0; i < 200; ++i)
            {
                ps->AddOwner();
                if (ps->RemoveOwner())
                    deletions.fetch_add(1);
            }
        };
        // Taken before the threads start. If the second thread took it itself, this thread could
        // release its own share first and the storage would be deleted under it.
        ps->AddOwner(); // the second thread's lasting share
        std::thread t1(worker);
        std::thread t2(
            [&]
            {
                worker();
                if (ps->RemoveOwner())
                {
                    deletions.fetch_add(1);
                    delete ps;
                }
            });
        t1.join();
        // The first thread has no lasting share and lives on this thread's, so it has to be joined
        // before the release. The second thread may still be running, so either side can turn out
        // to be the last owner.
        bool last = ps->RemoveOwner();
        t2.join();
        if (last)
        {
            deletions.fetch_add(1);
            delete ps;
        }
        // Both threads are joined by now, so the counter is final. Whichever side saw the last
        // release has added exactly 1 and deleted the storage.
        EXPECT_EQ(deletions.load(), 1);
    }
}
} // namespace ParticleSystemParticleTests
