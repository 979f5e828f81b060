// The clip's stored form: round trips through the streamed and checked transfers, byte-identical
// rewrites, compressed rotation curves, the muscle clip in the clip's allocator, and the checked
// read's conversions of older versions.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/stringtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace AnimationClipTransferTests
{
using Bytes = dynamic_array<uint8_t>;

// Static helpers carry a clip to bytes and back through either reader, and the builders make clips
// with known contents. Builders hand out references, so a test that destroys a clip must not touch
// its reference again.
class AnimationClipTransferTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    AnimationClip& MakeClip()
    {
        // The cast is unchecked. It holds because the class ID passed in is AnimationClip's own.
        return *static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    }
    // Turns a clip into the bytes that both read helpers take. The flags can change which fields
    // are written, so a stream written with flags has to be read with the same ones.
    static Bytes Write(AnimationClip& clip, TransferInstructionFlags flags = 0)
    {
        Bytes bytes;
        // The writer appends to `bytes` by reference, so the array has to be declared first and
        // outlive it.
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(flags, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        clip.VirtualRedirectTransfer(writer);
        // Finishes the buffered write, so it must come before the bytes are returned.
        cache.CompleteWriting();
        return bytes;
    }
    // The streamed format has no field names to match against: the read takes the fields in the
    // order they were written. A field handled differently on the two sides would shift everything
    // after it.
    static void StreamedRead(AnimationClip& clip, const Bytes& bytes, TransferInstructionFlags flags = 0)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(flags);
        reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
        clip.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    // The checked read against the writing clip's own tree, the root marked with a stored version.
    static void SafeRead(AnimationClip& writer, AnimationClip& clip, const Bytes& bytes, int rootVersion = 0,
                         int muscleVersion = 0)
    {
        // The tree describes the layout of `writer`, so `writer` has to be the clip that produced
        // `bytes`, or one with the same layout.
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, &writer, 0);
        writer.VirtualRedirectTransfer(proxy);
        // Only the version number in the tree changes; the bytes keep today's layout. 0 leaves the
        // version that the proxy transfer recorded.
        if (rootVersion != 0)
            tree.GetNode(0).m_Version = int16_t(rootVersion);
        // The test for 0 sits in the loop condition, so without a muscle version no node is
        // visited. Otherwise each node of that type is marked, wherever it lies in the tree.
        for (size_t i = 0; i < tree.GetNodeCount() && muscleVersion != 0; ++i)
            if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), "ClipMuscleConstant") == 0)
                tree.GetNode(i).m_Version = int16_t(muscleVersion);
        MemoryCacheReader cacher(bytes);
        SafeBinaryRead reader;
        // The reader is given the tree before the cache is given the bytes, because Init returns
        // the cache that InitRead then fills.
        CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
        cache.InitRead(cacher, 0, bytes.size());
        clip.VirtualRedirectTransfer(reader);
        cache.End();
    }
    // A turn from the identity to 90 degrees about y over one second: half the angle is 45
    // degrees, whose sine and cosine are both 0.70710677.
    static AnimationCurveQuat Turn()
    {
        AnimationCurveQuat curve;
        curve.AddKey(AnimationCurveQuat::Keyframe(0, Quaternionf(0, 0, 0, 1)));
        curve.AddKey(AnimationCurveQuat::Keyframe(1, Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
        return curve;
    }
    // A legacy clip with one curve of each kind and an event.
    AnimationClip& LegacyClip()
    {
        AnimationClip& clip = MakeClip();
        clip.SetName("walk");
        clip.SetLegacy(true);
        clip.GetRotationCurves().push_back({"Hips", Turn()});
        AnimationClip::Vector3Curve position;
        position.path = "Hips/Leg";
        position.curve.AddKey(AnimationCurveVec3::Keyframe(0.5f, Vector3f(1, 2, 3)));
        clip.GetPositionCurves().push_back(position);
        AnimationClip::FloatCurve intensity;
        intensity.path = "Lamp";
        intensity.attribute = "m_Intensity";
        intensity.classID = 108;
        // The time and value are exact in binary, so storing them as floats loses nothing.
        intensity.curve.AddKey(AnimationCurve::Keyframe(0.25f, 4));
        clip.GetFloatCurves().push_back(intensity);
        AnimationEvent step;
        step.time = 0.5f;
        step.functionName = "Step";
        step.stringParameter = "left";
        clip.AddRuntimeEvent(step);
        return clip;
    }
    // A humanoid-style muscle clip: two constant curves, the first one driving channel 7.
    AnimationClip& MuscleClip()
    {
        AnimationClip& clip = MakeClip();
        // The constant, the curve record and the values all come from this one allocator, so
        // nothing here is freed piece by piece.
        auto& allocator = clip.GetClipAllocator();
        auto* constant = torvik::animation::CreateDefaultClipMuscleConstant(allocator);
        // Allocate gives raw memory. The placement new runs the constructor, so the streamed and
        // dense parts start out in their default state before the constant part is filled.
        auto* curves = new (allocator.Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip)))
            torvik::animation::Clip();
        auto* values = static_cast<float*>(allocator.Allocate(2 * sizeof(float), 4));
        values[0] = 0.5f;
        values[1] = -2;
        // The count has to match the number of values allocated above, since the data pointer
        // carries no length.
        curves->m_ConstantClip.curveCount = 2;
        curves->m_ConstantClip.data.Set(values);
        constant->m_Clip.Set(curves);
        // The entry holds a curve index, so 0 here means the first constant curve and not "none".
        // Channels left alone keep -1, which the round trip checks on channel 8.
        constant->m_IndexArray[7] = 0;
        constant->m_LoopTime = true;
        // With the start left at its default, a stop time of 2 is what makes GetAverageDuration
        // return 2 after loading.
        constant->m_StopTime = 2;
        // The size is simply stated, not added up from the allocations above.
        clip.SetMuscleClip(constant, 4000);
        // Class 95 is the Animator. This binding is what makes IsHumanMotion true once the clip
        // has been read back.
        OrvaneEngine::Animation::GenericBinding root;
        root.attribute = torvik::crc32("RootT.x");
        root.classID = 95;
        clip.GetBindingConstant().genericBindings.push_back(root);
        return clip;
    }
    // The muscle clip with dense curves as well: `samples` values 0, 1, ... behind `frames` x
    // `curves` (which need not agree).
    AnimationClip& DenseMuscleClip(int32_t frames, uint32_t curves, uint32_t samples)
    {
        AnimationClip& clip = MuscleClip();
        // The record is changed in place through the runtime asset, after SetMuscleClip, so the
        // counts are stored in the stream exactly as given, even when they disagree.
        torvik::animation::DenseClip& dense = clip.GetRuntimeAsset()->m_Clip->m_DenseClip;
        dense.m_FrameCount = frames;
        dense.m_CurveCount = curves;
        dense.m_SampleRate = 30.0f;
        dense.m_SampleArraySize = samples;
        // With no samples the array pointer keeps its default and only the size of 0 is stored.
        if (samples != 0)
        {
            auto* values = static_cast<float*>(clip.GetClipAllocator().Allocate(samples * sizeof(float), 4));
            // Each sample equals its own index, so a test can tell from one value whether the
            // array arrived in order.
            for (uint32_t i = 0; i < samples; ++i)
                values[i] = float(i);
            dense.m_SampleArray.Set(values);
        }
        return clip;
    }
};

TEST_F(AnimationClipTransferTest, ALegacyClipRoundTripsAndRewritesByteForByte)
{
    AnimationClip& source = LegacyClip();
    const Bytes stored = Write(source);
    // Both passes start from the same bytes, so the streamed and the checked read are held to the
    // same result.
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "streamed" : "checked");
        AnimationClip& read = MakeClip();
        if (kind == 0)
            StreamedRead(read, stored);
        else
            SafeRead(source, read, stored);
        EXPECT_STREQ(read.GetName(), "walk");
        EXPECT_TRUE(read.IsLegacy());
        ASSERT_EQ(read.GetRotationCurves().size(), 1u);
        // Exact equality is right here because the rotations are stored uncompressed; the
        // compressed case needs a tolerance.
        EXPECT_EQ(read.GetRotationCurves()[0].curve, source.GetRotationCurves()[0].curve);
        ASSERT_EQ(read.GetPositionCurves().size(), 1u);
        EXPECT_EQ(read.GetPositionCurves()[0].path, "Hips/Leg");
        ASSERT_EQ(read.GetFloatCurves().size(), 1u);
        EXPECT_EQ(read.GetFloatCurves()[0].classID, 108);
        ASSERT_EQ(read.GetEvents().size(), 1u);
        EXPECT_EQ(read.GetEvents()[0].stringParameter, "left");
        // No muscle clip: a size of 0 and a default record, which stays invisible.
        EXPECT_EQ(read.GetMuscleClipSize(), 0u);
        EXPECT_EQ(read.GetRuntimeAsset(), nullptr);
        // Writing the clip again covers the fields that have no check of their own above. The
        // sizes are compared first, so memcmp cannot run past a shorter result.
        const Bytes rewritten = Write(read);
        EXPECT_TRUE(rewritten.size() == stored.size() &&
                    std::memcmp(rewritten.data(), stored.data(), stored.size()) == 0);
    }
}

// A streamed read places the float curves' keys in the clip's own blocks. A curve that grows
// and a copy own their keys; a second read into the clip frees the old blocks only after the old
// curves are gone; the copy outlives the clip (the address checker sees any read of a block).
TEST_F(AnimationClipTransferTest, StreamedFloatCurveKeysLieInTheClipsBlocksUntilACurveGrowsOrIsCopied)
{
    AnimationClip& source = MakeClip();
    // The counts cover an empty curve, a single key and a long run between short ones. Values are
    // keys * 100 + k, so the ranges (100, 500 to 504, 4000 to 4039, 300 to 302) do not overlap and
    // a key from a neighbouring curve would show.
    for (int keys : {0, 1, 5, 40, 3})
    {
        AnimationClip::FloatCurve record;
        record.path = "Body/Arm" + std::to_string(keys);
        record.attribute = "m_Weight";
        record.classID = 114;
        for (int k = 0; k < keys; ++k)
            record.curve.AddKey(AnimationCurve::Keyframe(float(k) * 0.25f, float(keys * 100 + k)));
        source.GetFloatCurves().push_back(record);
    }
    const Bytes stored = Write(source);
    // Compares each curve with the source except the one at `skip`. A failed ASSERT in here leaves
    // the lambda only; the test itself goes on.
    auto expectKeysOf = [&](AnimationClip& clip, size_t skip)
    {
        ASSERT_EQ(clip.GetFloatCurves().size(), source.GetFloatCurves().size());
        for (size_t c = 0; c < source.GetFloatCurves().size(); ++c)
        {
            if (c == skip)
                continue;
            const auto& want = source.GetFloatCurves()[c].curve.GetKeys();
            const auto& got = clip.GetFloatCurves()[c].curve.GetKeys();
            ASSERT_EQ(got.size(), want.size()) << c;
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_TRUE(got[k] == want[k]) << c << " " << k;
        }
    };

    AnimationClip& read = MakeClip();
    StreamedRead(read, stored);
    // SIZE_MAX matches no index, so nothing is skipped.
    expectKeysOf(read, SIZE_MAX);
    // Curve 0 is left out because it has no keys that could lie in a block.
    for (size_t c : {1u, 2u, 3u, 4u})
        EXPECT_FALSE(read.GetFloatCurves()[c].curve.GetKeys().owns_data()) << c;
    // Keys that lie in the blocks must be written just like keys a curve owns.
    const Bytes rewritten = Write(read);
    EXPECT_TRUE(rewritten.size() == stored.size() && std::memcmp(rewritten.data(), stored.data(), stored.size()) == 0);

    // Curve 3 is the one with 40 keys. The copy is taken now so that it has to survive both the
    // second read and the destruction of the clip.
    AnimationCurve copy = read.GetFloatCurves()[3].curve;
    EXPECT_TRUE(copy.GetKeys().owns_data());
    // Growing past the stored keys moves them out; the neighbours in the block stay as read.
    read.GetFloatCurves()[2].curve.AddKey(AnimationCurve::Keyframe(9.0f, -1.0f));
    EXPECT_TRUE(read.GetFloatCurves()[2].curve.GetKeys().owns_data());
    // The five stored keys plus the added one.
    EXPECT_EQ(read.GetFloatCurves()[2].curve.GetKeys().size(), 6u);
    expectKeysOf(read, 2);

    // The second read also replaces the grown curve, so all five match the source again and none
    // is skipped.
    StreamedRead(read, stored);
    expectKeysOf(read, SIZE_MAX);
    // From here on `read` is a dangling reference; only the copy may be used.
    DestroySingleObject(&read);
    ASSERT_EQ(copy.GetKeys().size(), 40u);
    // The last of the 40 keys: 40 * 100 + 39.
    EXPECT_EQ(copy.GetKeys()[39].value, 4039.0f);
}

// A key count that starts a block of the stream is not looked at in place: that curve reads as
// before, into storage of its own. One clip reads the records at every 4-byte shift in turn, so
// that some count starts a block in one read and not in the one before it (that read's blocks
// are freed by then and must not be written for it).
TEST_F(AnimationClipTransferTest, EveryPlaceOfTheKeyCountsInTheStreamReadsTheSameKeys)
{
    // Made once, outside the loop, so that every read but the first meets the curves and blocks of
    // the read before it.
    AnimationClip& read = MakeClip();
    for (int pad = 0; pad < 64; ++pad)
    {
        AnimationClip& source = MakeClip();
        for (int keys : {20, 3, 7})
        {
            AnimationClip::FloatCurve record;
            // Lengths run 1, 5, 9 and so on, so each step of `pad` adds exactly 4 bytes to each
            // padded path. The first key count moves by 4 bytes a step, the second by 8 and the
            // third by 12, as the longer paths before them add up.
            record.path = std::string(size_t(pad) * 4 + 1, 'p');
            record.attribute = "m_Weight";
            record.classID = 114;
            // The pad * 1000 term gives each round its own values, so keys left over from the
            // previous read cannot pass for the new ones.
            for (int k = 0; k < keys; ++k)
                record.curve.AddKey(AnimationCurve::Keyframe(float(k), float(pad * 1000 + keys * 10 + k)));
            source.GetFloatCurves().push_back(record);
        }
        // The byte array is a temporary that is gone after this statement, so the keys checked
        // below cannot depend on it.
        StreamedRead(read, Write(source));
        ASSERT_EQ(read.GetFloatCurves().size(), 3u) << pad;
        for (size_t c = 0; c < 3; ++c)
        {
            const auto& got = read.GetFloatCurves()[c].curve.GetKeys();
            const auto& want = source.GetFloatCurves()[c].curve.GetKeys();
            // The four-iterator form of std::equal also fails when the lengths differ.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end())) << pad << " " << c;
        }
        DestroySingleObject(&source);
    }
}

TEST_F(AnimationClipTransferTest, StringsOfOneToFourBytesTakeEightBytes)
{
    // These are sizes of whole clips. The clips differ only in the path, so any difference comes
    // from that string.
    std::vector<size_t> sizes;
    for (const char* path : {"a", "ab", "abc", "abcd", "abcde"})
    {
        AnimationClip& clip = MakeClip();
        AnimationClip::Vector3Curve scale;
        scale.path = path;
        clip.GetScaleCurves().push_back(scale);
        sizes.push_back(Write(clip).size());
    }
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_EQ(sizes[0], sizes[2]);
    EXPECT_EQ(sizes[0], sizes[3]);
    // A string is a 4-byte length followed by its characters, padded to a multiple of 4. "abcd"
    // takes 4 + 4 = 8 bytes, while "abcde" takes 4 + 5 = 9, padded to 12.
    EXPECT_EQ(sizes[4], sizes[3] + 4);
}

TEST_F(AnimationClipTransferTest, CompressedRotationsAreRebuiltUnlessTheFlagDropsThem)
{
    AnimationClip& source = LegacyClip();
    source.SetCompressionEnabled(true);
    AnimationClip& read = MakeClip();
    StreamedRead(read, Write(source));
    ASSERT_EQ(read.GetRotationCurves().size(), 1u);
    EXPECT_EQ(read.GetRotationCurves()[0].path, "Hips");
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetKeyCount(), 2);
    // Compression loses precision, so the value is only expected to be near the original.
    EXPECT_NEAR(read.GetRotationCurves()[0].curve.GetKey(1).value.y, 0.70710677f, 1e-3f);

    const TransferInstructionFlags drop = 0x02000000;
    AnimationClip& dropped = MakeClip();
    // The flag goes to the writer and the reader alike, because both must agree on what the stream
    // holds.
    StreamedRead(dropped, Write(source, drop), drop);
    EXPECT_TRUE(dropped.GetRotationCurves().empty());
    EXPECT_EQ(dropped.GetPositionCurves().size(), 1u); // the rest stays in step
    EXPECT_EQ(dropped.GetEvents().size(), 1u);
}

TEST_F(AnimationClipTransferTest, AMuscleClipLoadsIntoTheClipsAllocatorAndRewritesByteForByte)
{
    AnimationClip& source = MuscleClip();
    const Bytes stored = Write(source);
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "streamed" : "checked");
        AnimationClip& read = MakeClip();
        if (kind == 0)
            StreamedRead(read, stored);
        else
            SafeRead(source, read, stored);
        torvik::animation::ClipMuscleConstant* constant = read.GetRuntimeAsset();
        ASSERT_NE(constant, nullptr);
        // Shows that the loaded constant was placed in the reading clip's own allocator.
        EXPECT_FALSE(read.GetClipAllocator().IsEmpty());
        EXPECT_EQ(constant->m_IndexArray[7], 0);
        EXPECT_EQ(constant->m_IndexArray[8], -1);
        EXPECT_TRUE(constant->m_LoopTime);
        // MuscleClip does not set this one, so it checks that a default survives the trip.
        EXPECT_TRUE(constant->m_KeepOriginalPositionY);
        ASSERT_EQ(constant->m_Clip->m_ConstantClip.curveCount, 2u);
        EXPECT_EQ(constant->m_Clip->m_ConstantClip.data[1], -2.0f);
        EXPECT_NE(constant->m_Clip->m_Binding.Get(), nullptr); // written as an empty binding
        EXPECT_EQ(constant->m_ValueArrayDeltaCount, 0u);
        EXPECT_TRUE(constant->m_ValueArrayDelta.IsNull());
        EXPECT_EQ(read.GetAverageDuration(), 2.0f);
        EXPECT_TRUE(read.IsLooping());
        EXPECT_TRUE(read.IsHumanMotion()); // any Animator binding of the muscle clip counts
        const Bytes rewritten = Write(read);
        EXPECT_TRUE(rewritten.size() == stored.size() &&
                    std::memcmp(rewritten.data(), stored.data(), stored.size()) == 0);
    }
}

TEST_F(AnimationClipTransferTest, ANullCurveRecordIsWrittenAsAnEmptyClip)
{
    AnimationClip& source = MakeClip();
    auto* constant = torvik::animation::CreateDefaultClipMuscleConstant(source.GetClipAllocator());
    source.SetMuscleClip(constant, 64);
    // The bytes are not needed. The write itself fills in the null record on the source, which is
    // why the checks below look at `constant` and not at a clip read back.
    Write(source);
    ASSERT_NE(constant->m_Clip.Get(), nullptr);
    EXPECT_EQ(constant->m_Clip->m_StreamedClip.dataSize, 0u);
    EXPECT_EQ(constant->m_Clip->m_DenseClip.m_FrameCount, 0);
    EXPECT_EQ(constant->m_Clip->m_ConstantClip.curveCount, 0u);
}

TEST_F(AnimationClipTransferTest, AMuscleClipThatFailsItsChecksIsDroppedAndTheCurvesStay)
{
    AnimationClip& source = MuscleClip();
    // The clip has two curves, so 0 and 1 are the only indices that name one. The entry is changed
    // after SetMuscleClip, and the refusal comes at the read.
    source.GetRuntimeAsset()->m_IndexArray[20] = 9; // a curve the clip does not have
    source.GetRotationCurves().push_back({"Hips", Turn()});
    AnimationClip& read = MakeClip();
    StreamedRead(read, Write(source));
    EXPECT_EQ(read.GetRuntimeAsset(), nullptr);
    // Dropping the muscle clip does not end the read: the ordinary curves of the same stream are
    // still loaded.
    EXPECT_EQ(read.GetRotationCurves().size(), 1u);
}

// Stored dense curves whose counts have no samples behind them: each is refused at load with the
// clip's name and the fault, under both reads, and leaves no runtime asset to evaluate.
TEST_F(AnimationClipTransferTest, CutShortDenseCurvesAreRefusedAtLoad)
{
    struct Row
    {
        const char* name;
        int32_t frames;
        uint32_t curves;
        uint32_t samples;
        // Null marks a row that has to load without complaint.
        const char* fault;
    };
    // Three frames of two curves need 6 samples, so 5 is one short. In the first row 0 * 2 equals
    // the 0 samples stored, so the product alone would not reveal it; the missing frames are a
    // fault of their own.
    const Row rows[] = {
        {"curves without frames or samples", 0, 2, 0, "the dense curves have no frame"},
        {"frames without samples", 3, 2, 0, "the dense sample array does not hold a value per frame and curve"},
        {"one sample short", 3, 2, 5, "the dense sample array does not hold a value per frame and curve"},
        {"whole", 3, 2, 6, nullptr},
    };
    for (const Row& row : rows)
    {
        for (int kind = 0; kind < 2; ++kind)
        {
            SCOPED_TRACE(std::string(row.name) + (kind == 0 ? ", streamed" : ", checked"));
            AnimationClip& source = DenseMuscleClip(row.frames, row.curves, row.samples);
            // Only the source is named. The refusal can quote "stride" because the reading clip
            // has already taken its name from the stream by then.
            source.SetName("stride");
            const Bytes stored = Write(source);
            AnimationClip& read = MakeClip();
            // Created after the write and anew for each pass, so the messages counted below are
            // those of this one read.
            AnimationLogRecorder log;
            if (kind == 0)
                StreamedRead(read, stored);
            else
                SafeRead(source, read, stored);
            if (row.fault == nullptr)
            {
                EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
                ASSERT_NE(read.GetRuntimeAsset(), nullptr);
                // Index 5 is the last of the six samples, so the array arrived at full length.
                EXPECT_EQ(read.GetRuntimeAsset()->m_Clip->m_DenseClip.m_SampleArray[5], 5.0f);
                continue;
            }
            EXPECT_EQ(read.GetRuntimeAsset(), nullptr);
            // The stored size is reset along with the asset, so the clip looks like one that had
            // no muscle clip.
            EXPECT_EQ(read.GetMuscleClipSize(), 0u);
            ASSERT_EQ(AnimationLogRecorder::Messages().size(), 1u);
            const std::string message = AnimationLogRecorder::Messages()[0];
            EXPECT_NE(message.find("The muscle clip of AnimationClip 'stride' is refused"), std::string::npos)
                << message;
            EXPECT_NE(message.find(row.fault), std::string::npos) << message;
        }
    }
}

TEST_F(AnimationClipTransferTest, OlderVersionsAreConverted)
{
    // Version 5 without "m_AnimationType": legacy.
    AnimationClip& modern = MakeClip();
    modern.SetLegacy(false);
    AnimationClip& asFive = MakeClip();
    // The same clip is read as version 5 here and at its present version below. Only the version
    // differs, so the legacy flag must come from the conversion.
    SafeRead(modern, asFive, Write(modern), 5);
    EXPECT_TRUE(asFive.IsLegacy());
    AnimationClip& asSix = MakeClip();
    SafeRead(modern, asSix, Write(modern));
    EXPECT_FALSE(asSix.IsLegacy());

    // Version 4: the motion curves of a clip that is not human motion become root curves.
    AnimationClip& old = MakeClip();
    AnimationClip::FloatCurve motion;
    motion.classID = 95;
    motion.attribute = "MotionT.y";
    old.GetFloatCurves().push_back(motion);
    // push_back copied the first record, so changing the class here makes a second curve with the
    // same attribute.
    motion.classID = 23;
    old.GetFloatCurves().push_back(motion);
    AnimationClip& asFour = MakeClip();
    SafeRead(old, asFour, Write(old), 4);
    EXPECT_EQ(asFour.GetFloatCurves()[0].attribute, "RootT.y");
    // The attribute name alone does not decide it: the curve of class 23 keeps its name while that
    // of class 95 is renamed.
    EXPECT_EQ(asFour.GetFloatCurves()[1].attribute, "MotionT.y");

    // Muscle clip version 1: looping came from the loop-blend flag.
    AnimationClip& blend = MuscleClip();
    // With the loop time off and the loop blend on, a loop time that reads back as true can only
    // come from the conversion.
    blend.GetRuntimeAsset()->m_LoopTime = false;
    blend.GetRuntimeAsset()->m_LoopBlend = true;
    AnimationClip& asOne = MakeClip();
    // The root version stays as it is; only the muscle clip's node is marked as version 1.
    SafeRead(blend, asOne, Write(blend), 0, 1);
    ASSERT_NE(asOne.GetRuntimeAsset(), nullptr);
    EXPECT_TRUE(asOne.GetRuntimeAsset()->m_LoopTime);
}

TEST_F(AnimationClipTransferTest, BindingsAreDerivedFromAnOldCurveBinding)
{
    AnimationClip& source = MuscleClip();
    // MuscleClip adds a binding of its own. It is removed so that the bindings found after the
    // read are all derived ones.
    source.GetBindingConstant().genericBindings.clear();
    torvik::animation::ClipMuscleConstant* constant = source.GetRuntimeAsset();
    auto& allocator = source.GetClipAllocator();
    auto* layout = new (allocator.Allocate(sizeof(torvik::ValueArrayConstant), 8)) torvik::ValueArrayConstant();
    auto* values = static_cast<torvik::ValueConstant*>(allocator.Allocate(8 * sizeof(torvik::ValueConstant), 4));
    // Eight values in three groups: a position starting at 0 and taking three values, a rotation
    // starting at 3 and taking four, and a lone value of another type at 7. The zeros are the
    // further components of the group before them.
    const uint32_t types[8] = {
        torvik::CRCKey(torvik::ePositionX), 0, 0, torvik::CRCKey(torvik::eQuaternionX), 0, 0, 0, 77};
    for (uint32_t i = 0; i < 8; ++i)
        values[i] = {100 + i, types[i], 1, i};
    layout->m_Count = 8;
    layout->m_ValueArray.Set(values);
    constant->m_Clip->m_Binding.Set(layout);
    AnimationClip& read = MakeClip();
    SafeRead(source, read, Write(source));
    const auto& bindings = read.GetBindingConstant().genericBindings;
    // One binding per group and not per value. The position and the rotation take the ID of their
    // first value as path, 100 and 103, while value 7 gets path 0 and has its ID, 107, as
    // attribute.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].path, 100u);
    EXPECT_EQ(bindings[0].attribute, 1u);
    EXPECT_EQ(bindings[0].classID, 4);
    EXPECT_EQ(bindings[1].path, 103u);
    EXPECT_EQ(bindings[1].attribute, 2u);
    EXPECT_EQ(bindings[2].path, 0u);
    EXPECT_EQ(bindings[2].attribute, 107u);
    EXPECT_EQ(bindings[2].classID, 95);
    // The streamed read derives nothing.
    AnimationClip& streamed = MakeClip();
    StreamedRead(streamed, Write(source));
    EXPECT_TRUE(streamed.GetBindingConstant().genericBindings.empty());
}
TEST_F(AnimationClipTransferTest, ABindingIsStoredAsItsSixFieldsAndReadsBackWhole)
{
    AnimationClip& source = MuscleClip();
    auto& bindings = source.GetBindingConstant().genericBindings;
    bindings.clear();
    // Written with an empty list as a baseline: the list's count is in both streams, so the
    // difference in size is the binding alone.
    const Bytes none = Write(source);
    OrvaneEngine::Animation::GenericBinding binding;
    // The bytes within each number differ, so a swapped field or a changed byte order would show.
    binding.path = 0xDEADBEEFu;
    binding.attribute = 0x01020304u;
    binding.script = PPtr<MonoScript>::FromInstanceID(4242);
    // The largest value that fits in two unsigned bytes; read back as a signed 16-bit number it
    // would become -1.
    binding.classID = 65535;
    binding.customType = 25;
    binding.isPPtrCurve = 1;
    bindings.push_back(binding);
    const Bytes one = Write(source);
    // Path and attribute, the script reference (in a memory stream its instance ID and 8 zero
    // bytes), a 2-byte class ID and a byte each for the custom type and the flag: 24, unpadded.
    EXPECT_EQ(one.size() - none.size(), 24u);
    AnimationClip& read = MakeClip();
    StreamedRead(read, one);
    ASSERT_EQ(read.GetBindingConstant().genericBindings.size(), 1u);
    const OrvaneEngine::Animation::GenericBinding& back = read.GetBindingConstant().genericBindings[0];
    EXPECT_EQ(back.path, 0xDEADBEEFu);
    EXPECT_EQ(back.attribute, 0x01020304u);
    // The test creates no script with this ID. The reference is compared by its ID alone.
    EXPECT_EQ(back.script.GetInstanceID(), 4242);
    EXPECT_EQ(back.classID, 65535);
    EXPECT_EQ(back.customType, 25);
    EXPECT_EQ(back.isPPtrCurve, 1);
}

// Writes the seeds of fuzz/fuzz_animation_clip (run by hand with --gtest_also_run_disabled_tests
// and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder): every kind, under every read selector.
TEST_F(AnimationClipTransferTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    // getenv returns null when the variable is unset, and the test has to stop before the path is
    // built from it.
    ASSERT_NE(corpus, nullptr);
    AnimationClip& compressed = LegacyClip();
    compressed.SetCompressionEnabled(true);
    const std::pair<const char*, AnimationClip*> kinds[] = {{"legacy", &LegacyClip()},
                                                            {"compressed", &compressed},
                                                            {"muscle", &MuscleClip()},
                                                            {"dense", &DenseMuscleClip(3, 2, 6)}};
    for (const auto& [name, clip] : kinds)
    {
        // Written once without flags, so the four files of a kind differ only in their selector
        // byte.
        const Bytes stored = Write(*clip);
        // The selectors are 0, 2, 6 and 10, which gives names such as legacy-6 and 16 files in
        // all.
        for (uint8_t selector : {uint8_t(0), uint8_t(2), uint8_t(2 | 4), uint8_t(2 | 8)})
        {
            const std::string path = std::string(corpus) + "/animation_clip/" + name + "-" + std::to_string(selector);
            // fopen does not create folders, so animation_clip must already exist under the corpus
            // folder. A seed of the same name is overwritten.
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            // The selector is the first byte of the file and the clip's stream starts at the
            // second.
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(stored.data(), 1, stored.size(), file);
            std::fclose(file);
        }
    }
}
} // namespace AnimationClipTransferTests
