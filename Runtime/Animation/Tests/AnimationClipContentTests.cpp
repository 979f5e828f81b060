// Clips written as JSON by the content builder or by the clip fixtures, and avatars written by the
// avatar fixtures, loaded from the stored file by the persistent manager.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Testing/StoredAnimationTest.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/animation/avatar.h"
#include "tools/animfixtures/AnimFixtures.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace AnimationClipContentTests
{
// Stores clips and avatars in files and checks what the persistent manager loads from them. Each
// test builds the bytes with a fixture writer or the content builder, writes them into the test's
// folder, turns the path and object id 1 into an instance ID and resolves that to the loaded
// object. The stored variants differ in version, byte order and other storage options, and the
// loaded objects are compared with listed expectations or with a reference avatar. The disabled
// last test goes the other way and writes loaded clips out again as fuzzing seeds.
class AnimationClipContentTest : public AnimationTesting::StoredAnimationTest
{
protected:
    // The fixture file written and its clip loaded by the persistent manager.
    AnimationClip* LoadFixture(const ClipFixtureOptions& options, const std::string& name)
    {
        std::string error;
        const std::vector<uint8_t> bytes = WriteClipFixture(options, error);
        // An empty result is how the writer reports failure; error then holds the reason.
        EXPECT_FALSE(bytes.empty()) << error;
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
        // The clip is object 1 of its file. Callers number their file names, so that no path is
        // used twice within a test.
        return PPtr<AnimationClip>::FromInstanceID(
            GetPersistentManager().GetInstanceIDFromPathAndFileID(folder.Path(name), 1));
    }
};

TEST_F(AnimationClipContentTest, StoredVariantsOfEveryKindLoadAndConvert)
{
    // Everything after options is the expected result. muscle means that the clip has a runtime
    // asset: in the table the legacy clips have neither that nor looping, and the others have
    // both.
    struct Case
    {
        ClipFixtureOptions options;
        bool legacy;
        const char* firstFloatAttribute;
        bool muscle;
        bool looping;
    };
    // The first float attribute depends on kind and version: the generic clip of version 4 comes
    // back with "RootT.y", while the generic ones of versions 5 and 6 and both humanoid ones have
    // "MotionT.y".
    const Case cases[] = {
        {{"legacy", 6, false, false, 2}, true, "m_Intensity", false, false},
        {{"legacy", 6, true, true, 2}, true, "m_Intensity", false, false},
        {{"legacy", 5, false, false, 2}, true, "m_Intensity", false, false},
        {{"generic", 5, false, true, 2}, false, "MotionT.y", true, true},
        {{"generic", 4, true, false, 2}, false, "RootT.y", true, true},
        {{"humanoid", 4, false, false, 2}, false, "MotionT.y", true, true}, // human motion keeps its names
        {{"humanoid", 6, false, true, 1}, false, "MotionT.y", true, true},  // loop time from the blend flag
        {{"generic", 6, false, false, 2}, false, "MotionT.y", true, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options.kind + " v" + std::to_string(c.options.version) +
                     (c.options.compressed ? " compressed" : "") + (c.options.swap ? " swapped" : "") + " muscle v" +
                     std::to_string(c.options.muscleVersion));
        AnimationClip* clip = LoadFixture(c.options, "clip" + std::to_string(n++) + ".assets");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->IsLegacy(), c.legacy);
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        // The compressed cases must end up here as well: their rotation is expected in the
        // ordinary curve list, with its two keys.
        EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKeyCount(), 2);
        ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
        EXPECT_EQ(clip->GetFloatCurves()[0].attribute, c.firstFloatAttribute);
        EXPECT_EQ(clip->GetRuntimeAsset() != nullptr, c.muscle);
        EXPECT_EQ(clip->IsLooping(), c.looping);
        ASSERT_EQ(clip->GetEvents().size(), 1u);
        EXPECT_EQ(clip->GetEvents()[0].functionName, "OnStep");
        EXPECT_EQ(clip->GetSampleRate(), 30.0f);
    }
}

TEST_F(AnimationClipContentTest, AJsonClipLoadsWithItsCurvesEventsAndRange)
{
    const std::string path = folder.Path("clips.assets");
    const std::string source = "{\"file\": \"" + path + R"(", "objects": [
      {"id": 1, "class": "AnimationClip", "name": "Bob", "fields": {
        "m_Legacy": true, "m_SampleRate": 30, "m_WrapMode": 2,
        "m_FloatCurves": [{"curve": {"m_Curve": [
            {"time": 0, "value": 0, "inSlope": 0, "outSlope": 0},
            {"time": 2, "value": 1, "inSlope": 0, "outSlope": 0}],
          "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4},
          "attribute": "m_Intensity", "path": "Lamp", "classID": 108, "script": {"id": 0}}],
        "m_Events": [{"time": 2.5, "functionName": "OnBob", "data": "up",
          "objectReferenceParameter": {"id": 0}, "floatParameter": 0.5, "intParameter": 3, "messageOptions": 0}]}}]})";
    ContentFile file;
    std::string error;
    ASSERT_TRUE(BuildContentFile(source, file, error)) << error;
    // The bytes go to the same path that the JSON names and that the lookup below uses.
    folder.Write("clips.assets", std::string(file.bytes.begin(), file.bytes.end()));
    AnimationClip* clip =
        PPtr<AnimationClip>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Bob");
    EXPECT_TRUE(clip->IsLegacy());
    EXPECT_EQ(clip->GetSampleRate(), 30.0f);
    EXPECT_EQ(clip->GetWrapMode(), 2);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip->GetFloatCurves()[0].attribute, "m_Intensity");
    ASSERT_EQ(clip->GetEvents().size(), 1u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "OnBob");
    EXPECT_EQ(clip->GetEvents()[0].intParameter, 3);
    // The last key is at 2, but the event at 2.5 extends the range, and the length is 2.5 - 0.
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(0.0f, 2.5f)));
    EXPECT_EQ(clip->GetLength(), 2.5f);
    EXPECT_EQ(clip->GetRuntimeAsset(), nullptr);
}
// Every stored variant of the avatar fixtures loads, through the persistent manager, into the
// constant the current version stores; only version 1 differs, by its generic root-motion
// skeleton becoming a copy of the whole avatar skeleton.
TEST_F(AnimationClipContentTest, EveryStoredAvatarVariantLoadsIntoTheCurrentConstant)
{
    namespace a = torvik::animation;
    // Plain copies of the parts to compare, so that a variant can be set against the reference
    // without going back to either avatar.
    struct Loaded
    {
        uint32_t nodes, humanBones, rootMotionNodes;
        std::vector<int32_t> reverse, rootMotionIndex;
    };
    int n = 0;
    // ASSERT needs a function returning void, hence the out parameter. A fatal failure leaves the
    // lambda, not the test around it.
    auto load = [&](const AvatarFixtureOptions& options, Loaded& out)
    {
        std::string error;
        const std::vector<uint8_t> bytes = WriteAvatarFixture(options, error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::string name = "avatar" + std::to_string(n++) + ".assets";
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
        Avatar* avatar =
            PPtr<Avatar>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndFileID(folder.Path(name), 1));
        ASSERT_NE(avatar, nullptr);
        ASSERT_TRUE(avatar->IsValid());
        EXPECT_EQ(avatar->IsHuman(), options.rig == "humanoid");
        const a::AvatarConstant& c = *avatar->GetAsset();
        out.nodes = c.m_AvatarSkeleton->m_Count;
        out.humanBones = c.m_HumanSkeletonIndexCount;
        // The root-motion skeleton may be absent; that counts as 0 nodes.
        out.rootMotionNodes = c.m_RootMotionSkeleton.IsNull() ? 0u : c.m_RootMotionSkeleton->m_Count;
        // The array is a bare pointer with a separate count, so the range ends at pointer plus
        // count; a count of 0 gives an empty vector.
        out.reverse.assign(c.m_HumanSkeletonReverseIndexArray.Get(),
                           c.m_HumanSkeletonReverseIndexArray.Get() + c.m_HumanSkeletonReverseIndexCount);
        out.rootMotionIndex.assign(c.m_RootMotionSkeletonIndexArray.Get(),
                                   c.m_RootMotionSkeletonIndexArray.Get() + c.m_RootMotionSkeletonIndexCount);
    };
    for (const char* rig : {"humanoid", "generic"})
    {
        // Default options apart from the rig. The result is the reference for twelve variants of
        // that rig: three versions, two byte orders and two sets of names.
        AvatarFixtureOptions current;
        current.rig = rig;
        Loaded reference;
        load(current, reference);
        ASSERT_GT(reference.nodes, 1u);
        EXPECT_EQ(reference.humanBones != 0, std::string(rig) == "humanoid");
        for (int version : {1, 2, 3})
            for (bool swap : {false, true})
                for (bool oldNames : {false, true})
                {
                    SCOPED_TRACE(std::string(rig) + " v" + std::to_string(version) + (swap ? " swapped" : "") +
                                 (oldNames ? " old names" : ""));
                    Loaded loaded;
                    load({rig, version, swap, oldNames}, loaded);
                    EXPECT_EQ(loaded.nodes, reference.nodes);
                    EXPECT_EQ(loaded.humanBones, reference.humanBones);
                    EXPECT_EQ(loaded.reverse, reference.reverse);
                    if (version == 1 && std::string(rig) == "generic")
                    {
                        EXPECT_EQ(loaded.rootMotionNodes, reference.nodes);
                        // With a copy of the whole skeleton every node maps to itself, so for 3
                        // nodes the index would be 0, 1, 2.
                        std::vector<int32_t> identity(reference.nodes);
                        for (uint32_t i = 0; i < reference.nodes; ++i)
                            identity[i] = int32_t(i);
                        EXPECT_EQ(loaded.rootMotionIndex, identity);
                    }
                    else
                    {
                        EXPECT_EQ(loaded.rootMotionNodes, reference.rootMotionNodes);
                        EXPECT_EQ(loaded.rootMotionIndex, reference.rootMotionIndex);
                    }
                }
    }
}

// Writes the content-fixture seeds of fuzz/fuzz_animation_clip (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder): the
// clip each fixture kind loads to, in both byte orders, under the streamed and the checked reads
// (the checked ones also marked as stored by versions 5 and 4).
TEST_F(AnimationClipContentTest, DISABLED_WriteFixtureFuzzSeeds)
{
    // Without the variable the test stops here, before anything is written.
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    int n = 0;
    for (const char* kind : {"legacy", "humanoid", "generic"})
        for (bool compressed : {false, true})
        {
            ClipFixtureOptions options;
            options.kind = kind;
            options.compressed = compressed;
            AnimationClip* clip = LoadFixture(options, "seed" + std::to_string(n++) + ".assets");
            ASSERT_NE(clip, nullptr) << kind;
            // The proxy transfer fills the type tree with the layout of the clip's fields. The
            // byte swap below walks that tree, as raw bytes alone do not show how wide each value
            // is.
            TypeTree tree;
            ProxyTransfer proxy(tree, 0, clip, 0);
            clip->VirtualRedirectTransfer(proxy);
            dynamic_array<uint8_t> native;
            MemoryCacheWriter cacher(native);
            StreamedBinaryWrite<false> writer;
            CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
            cache.InitWrite(cacher);
            clip->VirtualRedirectTransfer(writer);
            // Writing goes through a cache, so native is taken as complete only after this call;
            // the copy for swapping must come later.
            cache.CompleteWriting();
            dynamic_array<uint8_t> swapped = native;
            SwapStreamAlongTypeTree(tree.Root(), swapped.data(), swapped.size(), 0);
            // Bit 0 selects the byte order: 0, 2 and 6 take the native bytes, 1, 3 and 11 the
            // swapped ones. The other bits change only the first byte and the name of the file.
            // With three kinds, compressed or not, this makes 36 files.
            for (uint8_t selector : {0, 1, 2, 3, 2 | 4, 3 | 8})
            {
                const dynamic_array<uint8_t>& bytes = (selector & 1) != 0 ? swapped : native;
                const std::string path = std::string(corpus) + "/animation_clip/fixture-" + kind +
                                         (compressed ? "-compressed-" : "-") + std::to_string(selector);
                FILE* file = std::fopen(path.c_str(), "wb");
                ASSERT_NE(file, nullptr) << path;
                // The selector goes in as the first byte, ahead of the clip's bytes, so a seed
                // carries its own reading mode.
                std::fwrite(&selector, 1, 1, file);
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            }
        }
}
} // namespace AnimationClipContentTests
