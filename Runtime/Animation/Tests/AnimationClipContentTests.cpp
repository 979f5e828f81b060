// A clip written as JSON by the content builder and loaded from the stored file by the
// persistent manager: its curves, its events and the range they give.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/StoredAnimationTest.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/animfixtures/AnimFixtures.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

namespace AnimationClipContentTests
{
class AnimationClipContentTest : public AnimationTesting::StoredAnimationTest
{
protected:
    // The fixture file written and its clip loaded by the persistent manager.
    AnimationClip* LoadFixture(const ClipFixtureOptions& options, const std::string& name)
    {
        std::string error;
        const std::vector<uint8_t> bytes = WriteClipFixture(options, error);
        EXPECT_FALSE(bytes.empty()) << error;
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
        return PPtr<AnimationClip>::FromInstanceID(
            GetPersistentManager().GetInstanceIDFromPathAndFileID(folder.Path(name), 1));
    }
};

TEST_F(AnimationClipContentTest, StoredVariantsOfEveryKindLoadAndConvert)
{
    struct Case
    {
        ClipFixtureOptions options;
        bool legacy;
        const char* firstFloatAttribute;
        bool muscle;
        bool looping;
    };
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
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(0.0f, 2.5f)));
    EXPECT_EQ(clip->GetLength(), 2.5f);
    EXPECT_EQ(clip->GetRuntimeAsset(), nullptr);
}
} // namespace AnimationClipContentTests
