// The GI kit on its own: the file framing keeps exactly the selected blocks and refuses
// damaged files, the command ring keeps records in order across its wrap, commands run in
// enqueue order with and without the command thread, the bounce gather sums every form factor
// in any order, and a light prepared once lights points as the light itself does.
#include "Platform/GI/KitData.h"
#include "Platform/GI/Lights.h"
#include "Platform/GI/Systems.h"
#include "Platform/GI/Testing/CommandJournal.h"
#include "Platform/GI/UpdateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace GIKitTests
{
using namespace Enlighten;

// Gives the bytes of a workspace file in which block i holds 16 × (i + 1) bytes, each of value i +
// 1. Block 0 is 16 ones and block 1 is 32 twos, so a block's length and first byte both tell which
// one was read.
std::vector<uint8_t> WrittenWorkspace()
{
    InputWorkspace* ws = CreateEmpty<InputWorkspace>();
    ws->header.systemId = GeoGuid::Create(1, 2);
    for (int i = 0; i < InputWorkspace::kBlockCount; ++i)
    {
        const std::vector<uint8_t> bytes(static_cast<size_t>(16 * (i + 1)), static_cast<uint8_t>(i + 1));
        EXPECT_TRUE(
            SetBlock(ws->blocks[i], static_cast<uint16_t>(i + 1), bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    Geo::MemoryStream out;
    EXPECT_TRUE(WriteInputWorkspaceToStream(*ws, out));
    FreeInputWorkspace(ws);
    return out.Bytes();
}

// Bit i of the selection asks for block i, and block 0 comes back even when its bit is clear. For
// example 4 | 16 sets bits 2 and 4, so blocks 0, 2 and 4 are kept.
TEST(GIKitFraming, TheSelectionKeepsTheChosenBlocksAndTheFirstAlways)
{
    const std::vector<uint8_t> file = WrittenWorkspace();
    struct Case
    {
        uint32_t selection;
        bool kept[5];
    };
    const Case cases[] = {
        {0, {true, false, false, false, false}},      {2, {true, true, false, false, false}},
        {4 | 16, {true, false, true, false, true}},   {8, {true, false, false, true, false}},
        {kAllBlocks, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        Geo::MemoryStream in(file.data(), file.size());
        InputWorkspace* ws = ReadInputWorkspaceFromStream(in, c.selection);
        ASSERT_NE(ws, nullptr) << c.selection;
        EXPECT_EQ(ws->header.systemId, GeoGuid::Create(1, 2));
        for (int i = 0; i < 5; ++i)
        {
            // A block left out of the selection is recognised by its null data pointer.
            EXPECT_EQ(ws->blocks[i].data != nullptr, c.kept[i]) << "selection " << c.selection << " block " << i;
            if (c.kept[i])
            {
                ASSERT_EQ(ws->blocks[i].length, static_cast<uint32_t>(16 * (i + 1)));
                EXPECT_EQ(static_cast<const uint8_t*>(ws->blocks[i].data)[0], i + 1);
            }
        }
        // The reader must end at the same place whatever was selected, so that data following the
        // workspace in a stream could still be read.
        EXPECT_EQ(in.GetPosition(), file.size()) << "skipped blocks are stepped over";
        FreeInputWorkspace(ws);
    }
}

// Each case either changes one byte of a good file or cuts the file short. The reader must answer
// both with null instead of a partly filled object.
TEST(GIKitFraming, DamagedFilesGiveNoObject)
{
    const std::vector<uint8_t> good = WrittenWorkspace();
    struct Case
    {
        const char* name;
        size_t offset;
        uint8_t value;
        // How many bytes of the good file remain. Offset and value count only when this is the
        // whole file.
        size_t keep;
    };
    // In the block length case, 0x7F in the top byte of a little-endian 32-bit length asks for
    // over two billion bytes, far more than the file has.
    const Case cases[] = {
        {"magic", 0, 0x00, good.size()},
        {"version", 4, 17, good.size()},
        {"block length past the end", 8 + 16 + 4 + 3, 0x7F, good.size()},
        {"truncated in a block", 0, 0, good.size() - 3},
        {"truncated in the header", 0, 0, 12},
        {"empty", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<long>(c.keep));
        // The shortened cases skip the write; for the empty one even index 0 would be out of
        // range.
        if (c.keep == good.size())
            bad[c.offset] = c.value;
        Geo::MemoryStream in(bad.data(), bad.size());
        EXPECT_EQ(ReadInputWorkspaceFromStream(in, kAllBlocks), nullptr) << c.name;
    }
}

// Each round fills the ring until it refuses, then takes three records out, so reading and writing
// positions keep moving round the ring. Every record starts with its serial number, which shows a
// lost, repeated or reordered record at once.
TEST(GIKitRingBuffer, RecordsComeOutInOrderAcrossTheWrapAndAFullRingRefuses)
{
    Geo::RingBuffer ring(1024);
    uint32_t written = 0, read = 0;
    for (int round = 0; round < 200; ++round)
    {
        // Sizes run through 8, 32, 56, 80 and 104 bytes, so that records meet the end of the ring
        // at different offsets. Even the smallest has room for the 4-byte serial number.
        const size_t size = 8 + static_cast<size_t>(round % 5) * 24;
        // A null return means there is no room and ends the loop; no EndWrite is due for it.
        while (void* record = ring.BeginWrite(size))
        {
            std::memcpy(record, &written, sizeof(written));
            ring.EndWrite();
            ++written;
        }
        // Full now: read back a few, in order.
        for (int k = 0; k < 3; ++k)
        {
            // The ring was filled just above, so a null here would mean records were lost.
            void* record = ring.BeginRead();
            ASSERT_NE(record, nullptr);
            uint32_t value = 0;
            std::memcpy(&value, record, sizeof(value));
            ASSERT_EQ(value, read) << "round " << round;
            // Called only after the value is copied out, since from here on the record's space may
            // be written again.
            ring.EndRead();
            ++read;
        }
    }
    EXPECT_EQ(ring.BeginWrite(ring.Capacity()), nullptr) << "a record larger than half the ring never fits";
}

// Appends its number to a list the test owns.
class AppendCommand : public Command
{
public:
    // The command carries a plain pointer, so the list must still exist when the command runs,
    // which with a command thread may be after EnqueueCommand has returned.
    AppendCommand(std::vector<int>* list, int value) : m_List(list), m_Value(value) {}
    // Const covers the pointer and not the list behind it, so appending is allowed. There is no
    // lock: the test depends on commands running one at a time and on reading the list only after
    // a flush.
    void Execute(MultithreadCpuWorkerCommon&) const override { m_List->push_back(m_Value); }
    const char* GetName() const override { return "Append"; }

private:
    std::vector<int>* m_List;
    int m_Value;
};

// Runs the same sequence in both modes, because callers should see the same order whether or not
// there is a command thread.
TEST(GIKitUpdateManager, ThreadedKitCommandsRunInlineWithoutTheThreadAndInOrderWithIt)
{
    for (bool thread : {false, true})
    {
        UpdateManagerProperties properties;
        properties.m_StartCommandThread = thread;
        MultithreadCpuUpdateManager manager(properties);
        EXPECT_EQ(manager.IsWorkerThreadRunning(), thread);
        std::vector<int> list;
        manager.EnqueueCommand(AppendCommand(&list, 0));
        // Checked only without the thread; with it, this read would race with the append.
        if (!thread)
        {
            EXPECT_EQ(list, std::vector<int>{0}) << "inline: done before the enqueue returns";
        }
        for (int i = 1; i < 20000; ++i)
            manager.EnqueueCommand(AppendCommand(&list, i));
        // With the thread running, the list may be read only after this has waited for the queued
        // commands.
        manager.FlushCommands();
        ASSERT_EQ(list.size(), 20000u);
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(list[static_cast<size_t>(i)], i) << (thread ? "thread" : "inline");
        // The list is declared after the manager and so is destroyed before it; by then no command
        // that points to the list may be waiting.
        manager.StopWorking();
        // The value -1 lies outside 0 to 19999, so it can't be mistaken for an earlier append.
        manager.EnqueueCommand(AppendCommand(&list, -1));
        EXPECT_EQ(list.back(), -1) << "after StopWorking commands run at once";
    }
}

TEST(GIKitUpdateManager, AnAddedGuidIsRefusedUntilRemovedAndTheJournalSeesEveryCommand)
{
    // Made before the manager, so it is listening from the first command and is destroyed after
    // the manager.
    CommandJournal journal;
    UpdateManagerProperties properties;
    properties.m_StartCommandThread = false;
    MultithreadCpuUpdateManager manager(properties);
    // A null system is refused without a command being enqueued: the names checked below start
    // with SetAllUpdateCounters.
    EXPECT_FALSE(manager.EnqueueAddSystem(nullptr));
    manager.EnqueueSetAllUpdateCounters(-1);
    manager.EnqueueRemoveSystem(GeoGuid::Create(3, 4), 0);
    EXPECT_EQ(journal.Names(), (std::vector<std::string>{"SetAllUpdateCounters", "RemoveSystem"}));
    EXPECT_EQ(journal.Entries().back().subject, GeoGuid::Create(3, 4));
    const std::vector<float> texels(8 * 8 * 6 * 4, 1.0f);
    EXPECT_TRUE(manager.EnqueueUpdateEmissiveEnvironment(GeoGuid::Create(0, 8), 8, texels.data()));
    EXPECT_FALSE(manager.EnqueueUpdateEmissiveEnvironment(GeoGuid::Create(0, 8), 0, texels.data()));
    EXPECT_FALSE(manager.EnqueueUpdateEmissiveEnvironment(GeoGuid::Create(0, 8), 8, nullptr));
}

// Decodes by hand what EncodeRGBM wrote and compares it with the input. The fourth byte gives a
// shared multiplier of up to 5, and the other three are fractions of it. In linear space a fourth
// byte of 51 means 5 × 51 / 255 = 1.0.
TEST(GIKitSolve, RgbmEncodingDecodesWithinOneStepInBothSpaces)
{
    const float colours[][3] = {{1.0f, 0.5f, 0.0f}, {0.02f, 0.01f, 0.0f}, {4.9f, 1.0f, 0.2f}, {0.0f, 0.0f, 0.0f}};
    for (bool linear : {true, false})
        for (const auto& c : colours)
        {
            uint8_t out[4];
            EncodeRGBM(c, 5.0f, linear, out);
            const float multiplier = 5.0f * std::pow(out[3] / 255.0f, linear ? 1.0f : 1.0f / 2.2f);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[k] / 255.0f * multiplier, c[k], 0.5f * multiplier / 255.0f + 1e-6f)
                    << linear << " channel " << k;
        }
}

// The gather sums a receiver's run of form factors in registers: receivers that come back after
// another's run, or are not sorted at all, still get every share, added to what they held.
TEST(GIKitSolve, TheBounceGatherAddsEveryFormFactorWhateverTheirOrder)
{
    // Three channels for each of three sources, with digits that show in a sum which source and
    // channel it came from.
    const float radiosity[9] = {1.0f, 2.0f, 4.0f, 10.0f, 20.0f, 40.0f, 100.0f, 200.0f, 400.0f};
    struct Case
    {
        const char* name;
        // Each factor reads as source, receiver, share. Receiver 0 takes 0.5 of source 1 and 0.25
        // of source 2, so its first channel is 0.5 × 10 + 0.25 × 100 = 30.
        std::vector<FormFactor> factors;
    } cases[] = {
        {"sorted by receiver", {{1, 0, 0.5f}, {2, 0, 0.25f}, {0, 1, 0.125f}, {2, 2, 1.0f}}},
        {"receiver 0 split by receiver 1", {{1, 0, 0.5f}, {0, 1, 0.125f}, {2, 0, 0.25f}, {2, 2, 1.0f}}},
        {"reversed", {{2, 2, 1.0f}, {2, 0, 0.25f}, {0, 1, 0.125f}, {1, 0, 0.5f}}},
    };
    for (const Case& c : cases)
    {
        // Receiver 2 starts at 7, so its first channel must end at 7 + 100 = 107; a gather that
        // overwrote the old value would give 100.
        float gathered[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 7.0f, 7.0f, 7.0f};
        GatherBounce(c.factors.data(), c.factors.size(), radiosity, gathered);
        const float expected[9] = {30.0f, 60.0f, 120.0f, 0.125f, 0.25f, 0.5f, 107.0f, 207.0f, 407.0f};
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(gathered[i], expected[i]) << c.name << " value " << i;
    }
    float untouched[3] = {3.0f, 3.0f, 3.0f};
    // With a count of zero the null pointer must not be read.
    GatherBounce(nullptr, 0, radiosity, untouched);
    EXPECT_FLOAT_EQ(untouched[0], 3.0f) << "no form factors add nothing";
}

// A negative outer cone angle lights nothing, and its inner angle is clamped without inverting
// the clamp's bounds; a finite spot prepared once gives each point exactly what the light gives.
TEST(GIKitSolve, APreparedSpotLightsLikeTheLightAndANegativeConeLightsNothing)
{
    KitLight spot;
    spot.type = LIGHT_TYPE_SPOT;
    // The light hangs 4 above the plane of the tested points and shines straight down.
    const float position[4] = {0.0f, 4.0f, 0.0f, 1.0f}, direction[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    const float colour[4] = {1.0f, 0.5f, -0.25f, 1.0f};
    std::copy(position, position + 4, spot.spot.position);
    std::copy(direction, direction + 4, spot.spot.direction);
    std::copy(colour, colour + 4, spot.spot.colour);
    spot.spot.range = 10.0f;
    // This is the full angle of the cone. Its half, 0.6, puts the edge 4 × tan(0.6) ≈ 2.74 from
    // the axis, so the point at x = 3 is outside while the other four are inside. All five are
    // within the range of 10.
    spot.spot.outerAngle = 1.2f;
    spot.spot.innerAngle = 0.6f;
    const PreparedLight prepared = PrepareLight(spot);
    const float normal[3] = {0.0f, 1.0f, 0.0f};
    int lit = 0;
    for (float x : {0.0f, 0.5f, 1.2f, 1.6f, 3.0f})
    {
        const float point[3] = {x, 0.0f, 0.3f};
        float a[3], b[3];
        LightInputPoint(spot, point, normal, a);
        LightInputPoint(prepared, point, normal, b);
        // Compared exactly and not with a tolerance: preparing the light may save work but must
        // not change the result.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a[k], b[k]) << x;
        EXPECT_EQ(a[2], 0.0f) << "a negative channel gives nothing";
        lit += a[0] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(lit, 1) << "points inside the cone are lit";
    EXPECT_LT(lit, 5) << "and the point outside it is not";

    spot.spot.outerAngle = -0.5f;
    // Straight below the light, where a cone is brightest. Cosine gives the same value for an
    // angle and its negative, so a cone test made on the cosine alone would light this point.
    const float below[3] = {0.0f, 0.0f, 0.0f};
    float rgb[3];
    LightInputPoint(spot, below, normal, rgb);
    EXPECT_EQ(rgb[0], 0.0f) << "the point on the axis, under a negative cone";
}

// A probe set's cluster weights are checked as it is made: each names one of its probes and a
// system, with finite values, in whole records; otherwise the set is refused and says why.
TEST(GIKitProbeSet, ClusterWeightsNamingNoProbeOrNoSystemOrNotFiniteAreRefused)
{
    const ProbeWeights open = {{1.0f, 1.0f, 1.0f, 1.0f}};
    const ProbeWeights opens[2] = {open, open};
    // The record every case starts from. Each refused case then spoils one thing, so the refusal
    // can have only that cause.
    ProbeClusterWeight good = {};
    good.system = GeoGuid::Create(3, 4);
    good.probe = 1;
    good.cluster = 2;
    good.l1[0] = 1.0f;
    const struct
    {
        const char* what;
        // With a probe count of 2 the valid indices are 0 and 1, so 2 is the first one out of
        // range.
        uint32_t probe, cluster;
        GeoGuid system;
        float value;
        uint32_t cut; // bytes cut off the block's end
        bool made;
    } cases[] = {
        {"a good weight", 1, 2, good.system, 1.0f, 0, true},
        {"past the probes", 2, 2, good.system, 1.0f, 0, false},
        {"no system", 1, 2, GeoGuid(), 1.0f, 0, false},
        {"not a number", 1, 2, good.system, std::nanf(""), 0, false},
        {"infinite", 1, 2, good.system, INFINITY, 0, false},
        {"not a whole record", 1, 2, good.system, 1.0f, 4, false},
    };
    for (const auto& c : cases)
    {
        RadProbeSetCore* core = CreateEmpty<RadProbeSetCore>();
        core->header.probeSetId = GeoGuid::Create(9, 9);
        core->header.probeCount = 2;
        // One entry for each of the two probes, so this block gives no reason to refuse the set.
        ASSERT_TRUE(SetBlock(core->blocks[kRpcProbeWeights], 1, opens, sizeof(opens)));
        ProbeClusterWeight w = good;
        w.probe = c.probe;
        w.cluster = c.cluster;
        w.system = c.system;
        // Written to a later element than the one set in the good record, so checking only the
        // first value would not be enough.
        w.l1[3] = c.value;
        // Cutting 4 bytes leaves a block that is not a whole number of records.
        ASSERT_TRUE(SetBlock(core->blocks[kRpcClusterWeights], 8, &w, sizeof(w) - c.cut));
        std::vector<float> output(24, 0.0f);
        ProbeOutput out;
        out.base = output.data();
        out.capacity = 2;
        BaseProbeSet set;
        std::string error;
        EXPECT_EQ(set.Init(core, nullptr, 0, 1, out, error), c.made) << c.what;
        // The return value and the message must agree: the error stays empty exactly when the set
        // is made.
        EXPECT_EQ(error.empty(), c.made) << c.what << ": " << error;
        // The test frees the core itself in every case, so a refusing Init must not have freed it
        // already.
        FreeRadProbeSetCore(core);
    }
}
} // namespace GIKitTests
