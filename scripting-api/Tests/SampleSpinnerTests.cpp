#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/SampleSpinner.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptingApiTesting
{
namespace
{
using Samples::SampleSpinner;

// The sample counts runs in the preferences: the store is kept in memory, never the host's.
class SampleSpinnerTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        UserDefaults::SetStandardPathForTests(std::string());
        BehaviourScriptTest::SetUp();
    }
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        UserDefaults::SetStandardPathForTests(std::string());
    }
};

// Frames of 0.25 s: a quarter turn takes four frames, and the half-second pulse lands on
// every second frame after the lazy start.
TEST_F(SampleSpinnerTest, TurnsEveryFrameAndPulsesEveryHalfSecond)
{
    MonoClass* klass = Samples::RegisterSampleSpinner(m_TestImage);
    Orvane::GameObject& go = MakeObject("Spinner");
    ::MonoBehaviour& native = Attach(go, klass);
    Transform& transform = go.GetComponentTransform();
    SampleSpinner& script = Script<SampleSpinner>(native);
    OrvaneEngine::PlayerPrefs::SetInt(SampleSpinner::kRunsKey, 4);
    CapturedLog startLog;

    struct Expected
    {
        int frame;
        float yDegrees;
        int pulses;
        float scale;
    };
    const Expected after[] = {{1, 22.5f, 0, 1.0f},  {2, 45.0f, 0, 1.0f},  {3, 67.5f, 1, 1.25f},
                              {4, 90.0f, 1, 1.25f}, {5, 112.5f, 2, 1.0f}, {6, 135.0f, 2, 1.0f}};
    for (const Expected& e : after)
    {
        Frame();
        const OrvaneEngine::Vector3 euler = OrvaneEngine::ToScript(transform.GetLocalEulerAngles());
        EXPECT_NEAR(euler.y, e.yDegrees, 1e-3f) << "frame " << e.frame;
        EXPECT_EQ(script.m_Pulses, e.pulses) << "frame " << e.frame;
        EXPECT_FLOAT_EQ(transform.GetLocalScale().x, e.scale) << "frame " << e.frame;
    }
    EXPECT_EQ(native.GetActiveCoroutineCountForTests(), 1u);
    EXPECT_TRUE(startLog.Contains("SampleSpinner: run 5")) << startLog.Text();
    EXPECT_EQ(OrvaneEngine::PlayerPrefs::GetInt(SampleSpinner::kRunsKey), 5);

    // What a run of the app shows when it quits.
    CapturedLog log;
    script.OnApplicationQuit();
    EXPECT_TRUE(log.Contains("SampleSpinner: 6 updates, 2 pulses, turned to 135.0 degrees")) << log.Text();
}
} // namespace
} // namespace ScriptingApiTesting
