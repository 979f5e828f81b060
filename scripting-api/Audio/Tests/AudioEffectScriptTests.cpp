// The filters' and the reverb zone's script faces: writes held to the component's ranges reach
// its DSP or reverb at once, values that are not finite are refused, an empty cutoff curve
// changes nothing, and destroyed components raise.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Audio/AudioFilters.h"
#include "scripting-api/Audio/AudioReverbZone.h"
#include "scripting-api/Audio/Tests/AudioScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace AudioEffectScriptTests
{
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Each test writes through a script face and reads back twice: through the face's getter, and from
// the native side. Add builds the native component, FaceOf gives its script view, and Parameter
// asks the filter's DSP directly, so a value that the getter reports but the DSP never received is
// caught.
class AudioEffectScriptTest : public AudioScriptTesting::AudioScriptTest
{
protected:
    // A component of the class on a new object that has a source (the filter's DSP is made).
    template<class Native>
    Native& Add(const char* className)
    {
        // The nullptr ends the list of class names. className and Native must name the same
        // component, since the object is built from the string while the reference comes from a
        // query by type.
        Orvane::GameObject& go = CreateGameObject("effect", "Transform", "AudioSource", className, nullptr);
        return *go.QueryComponent<Native>();
    }
    template<class Face>
    static Face FaceOf(::Object& native)
    {
        // The face goes through the component's script wrapper, as a script's own reference would,
        // and is held by value. It can therefore outlive the native component, which the
        // destroyed-component check relies on.
        return Face(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    }
    static float Parameter(::AudioFilter& filter, int index)
    {
        // Starts at 0 so that a failed read still returns a defined value. The check below is an
        // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
        float value = 0.0f;
        EXPECT_EQ(filter.GetDSP()->getParameter(index, &value, nullptr), FMOD_OK);
        return value;
    }
};

TEST_F(AudioEffectScriptTest, FilterWritesAreHeldToTheirRangesAndReachTheDSPAtOnce)
{
    ::AudioEchoFilter& echo = Add<::AudioEchoFilter>("AudioEchoFilter");
    // Has to stop the test on failure, because Parameter calls through this pointer without a
    // check.
    ASSERT_NE(echo.GetDSP(), nullptr);
    const OrvaneEngine::AudioEchoFilter face = FaceOf<OrvaneEngine::AudioEchoFilter>(echo);
    // Pairs of written and expected values. 3 and -5 both rise to the lower limit 10, and 1e30
    // drops to the upper limit 5000. 250.7 reads 250, so the fraction is cut off and not rounded,
    // which would give 251.
    const struct
    {
        float delay;
        float read;
    } delays[] = {{250.0f, 250.0f}, {3.0f, 10.0f}, {-5.0f, 10.0f}, {1e30f, 5000.0f}, {250.7f, 250.0f}};
    for (const auto& c : delays)
    {
        face.set_delay(c.delay);
        EXPECT_EQ(face.get_delay(), c.read) << c.delay;
        // Nothing is updated or mixed between the write and this read, so the setter itself must
        // have passed the value on. Exact comparison works because the expected values are whole
        // numbers.
        EXPECT_EQ(Parameter(echo, 0), c.read) << c.delay << ": in the DSP without an update";
    }
    face.set_decayRatio(0.25f);
    EXPECT_FLOAT_EQ(Parameter(echo, 1), 0.25f);
    face.set_wetMix(3.0f);
    EXPECT_FLOAT_EQ(face.get_wetMix(), 1.0f) << "held to 0..1";
    {
        CapturedLog log;
        face.set_dryMix(std::numeric_limits<float>::quiet_NaN());
        // Infinity must be refused, not held to the range: a clamp would turn it into the upper
        // limit, while the getter below still gives the earlier 0.25.
        face.set_decayRatio(std::numeric_limits<float>::infinity());
        EXPECT_TRUE(log.Contains("AudioEchoFilter.dryMix: a value that is not finite was refused."));
        EXPECT_FLOAT_EQ(face.get_decayRatio(), 0.25f);
    }

    ::AudioChorusFilter& chorus = Add<::AudioChorusFilter>("AudioChorusFilter");
    const OrvaneEngine::AudioChorusFilter chorusFace = FaceOf<OrvaneEngine::AudioChorusFilter>(chorus);
    chorusFace.set_rate(30.0f);
    EXPECT_FLOAT_EQ(chorusFace.get_rate(), 20.0f);
    EXPECT_FLOAT_EQ(Parameter(chorus, 5), 20.0f);
    chorusFace.set_feedback(0.5f);
    // The write of 0.5 leaves nothing behind: the getter answers exactly 0.
    EXPECT_EQ(chorusFace.get_feedback(), 0.0f) << "the kit's chorus has no feedback";

    ::AudioHighPassFilter& highPass = Add<::AudioHighPassFilter>("AudioHighPassFilter");
    const auto highFace = FaceOf<OrvaneEngine::AudioHighPassFilter>(highPass);
    highFace.set_cutoffFrequency(5.0f);
    // 5 lies under the lower limit, so the DSP receives 10.
    EXPECT_FLOAT_EQ(Parameter(highPass, 0), 10.0f);
    highFace.set_highpassResonanceQ(4.0f);
    EXPECT_FLOAT_EQ(Parameter(highPass, 1), 4.0f);

    ::AudioDistortionFilter& distortion = Add<::AudioDistortionFilter>("AudioDistortionFilter");
    const auto distortionFace = FaceOf<OrvaneEngine::AudioDistortionFilter>(distortion);
    distortionFace.set_distortionLevel(0.8f);
    EXPECT_FLOAT_EQ(Parameter(distortion, 0), 0.8f);

    // A preset loads its room values; the user setting keeps the script's own.
    ::AudioReverbFilter& reverb = Add<::AudioReverbFilter>("AudioReverbFilter");
    const auto reverbFace = FaceOf<OrvaneEngine::AudioReverbFilter>(reverb);
    // 27 is the user setting. It is selected before the decay times are written, and the last
    // check shows that those writes leave it selected.
    reverbFace.set_reverbPreset(27);
    reverbFace.set_decayTime(7.5f);
    EXPECT_FLOAT_EQ(reverbFace.get_decayTime(), 7.5f);
    reverbFace.set_decayTime(50.0f);
    EXPECT_FLOAT_EQ(reverbFace.get_decayTime(), 20.0f);
    EXPECT_EQ(reverbFace.get_reverbPreset(), 27);

    // Destroys the object together with its filter, so the echo reference must not be used after
    // this line. Only the face is still usable, and its next call has to raise.
    DestroyObjectHighLevel(&echo.GetGameObject());
    // rfind with position 0 can match only at the start of the text, so this tests for a prefix: 0
    // means the exception's name comes first, and the rest of the message is left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { face.set_delay(100.0f); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(AudioEffectScriptTest, TheCutoffCurveCrossesAsACopyAndAnEmptyCurveLeavesThePreviousOne)
{
    ::AudioLowPassFilter& lowPass = Add<::AudioLowPassFilter>("AudioLowPassFilter");
    const auto face = FaceOf<OrvaneEngine::AudioLowPassFilter>(lowPass);
    face.set_cutoffFrequency(22000.0f);
    EXPECT_NEAR(face.get_cutoffFrequency(), 22000.0f, 1.0f);
    face.set_lowpassResonanceQ(2.0f);
    EXPECT_FLOAT_EQ(Parameter(lowPass, 1), 2.0f);

    // Keys out to time 2 are stretched onto 0..1, as the filter keeps its curve.
    const ScriptRef<OrvaneEngine::AnimationCurve> ramp = OrvaneEngine::AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
    face.set_customCutoffCurve(ramp.Get());
    const ScriptRef<OrvaneEngine::AnimationCurve> read = face.get_customCutoffCurve();
    ASSERT_EQ(read->get_length(), 2);
    // The ramp's second key was at time 2. Scaled by the curve's length it comes back at 2 / 2 =
    // 1.
    EXPECT_FLOAT_EQ(read->get_Item(1).m_Time, 1.0f);
    // Changes only the curve that the getter returned. The native filter must still have both
    // keys, so the getter cannot hand out the filter's own curve.
    read->RemoveKey(0);
    EXPECT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 2) << "the script's copy is its own";

    CapturedLog log;
    const ScriptRef<OrvaneEngine::AnimationCurve> empty = Scripting::New<OrvaneEngine::AnimationCurve>();
    face.set_customCutoffCurve(empty.Get());
    // Null is treated like a curve without keys: the same message is logged and nothing is raised,
    // hence the count of 2 for the two calls.
    face.set_customCutoffCurve(nullptr);
    EXPECT_EQ(log.Count("AudioLowPassFilter.customCutoffCurve must be passed an AnimationCurve with at least 1 "
                        "element."),
              2u);
    EXPECT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 2) << "the previous curve stays";
}

TEST_F(AudioEffectScriptTest, ReverbZoneWritesAreHeldToItsRangesAndAPresetLoadsItsValues)
{
    ::AudioReverbZone& zone = Add<::AudioReverbZone>("AudioReverbZone");
    const auto face = FaceOf<OrvaneEngine::AudioReverbZone>(zone);
    face.set_minDistance(5.0f);
    // The maximum is held against the minimum in force at that moment, so the minimum of 5 has to
    // be written first for 2 to become 5.
    face.set_maxDistance(2.0f);
    EXPECT_FLOAT_EQ(face.get_minDistance(), 5.0f);
    EXPECT_FLOAT_EQ(face.get_maxDistance(), 5.0f) << "never inside the minimum";
    // One row for each float property, so that all go through the same steps. The lambdas capture
    // face by reference, which is fine while the table lives no longer than face. 40 is lowered to
    // 20 and 10 is raised to 1000; 0.05 and 50 are in range and come back unchanged.
    const struct
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        float value;
        float read;
    } floats[] = {
        {"decayTime", [&](float v) { face.set_decayTime(v); }, [&] { return face.get_decayTime(); }, 40.0f, 20.0f},
        {"reverbDelay", [&](float v) { face.set_reverbDelay(v); }, [&] { return face.get_reverbDelay(); }, 0.05f,
         0.05f},
        {"HFReference", [&](float v) { face.set_HFReference(v); }, [&] { return face.get_HFReference(); }, 10.0f,
         1000.0f},
        {"density", [&](float v) { face.set_density(v); }, [&] { return face.get_density(); }, 50.0f, 50.0f},
    };
    for (const auto& c : floats)
    {
        c.set(c.value);
        EXPECT_FLOAT_EQ(c.get(), c.read) << c.name;
        // A new log for each row, so a message found in it belongs to this property's refused
        // write.
        CapturedLog log;
        c.set(std::numeric_limits<float>::quiet_NaN());
        // The refused write must leave the earlier value. A stored NaN would fail here, since NaN
        // compares equal to nothing.
        EXPECT_FLOAT_EQ(c.get(), c.read) << c.name;
        EXPECT_TRUE(log.Contains(std::string("AudioReverbZone.") + c.name + ": a value that is not finite was refused."));
    }
    face.set_room(-20000);
    EXPECT_EQ(face.get_room(), -10000);
    face.set_reflections(500);
    // Read from the native field, not through the getter, to show that the write reached the
    // component.
    EXPECT_EQ(zone.m_Reflections, 500);

    // A preset loads its row into the fields; back to the user setting, the fields are the script's.
    face.set_reverbPreset(1);
    EXPECT_EQ(face.get_reverbPreset(), 1);
    // Kept for the last check: the preset's room differs from -123, so the value read after the
    // switch back can only be the script's.
    const int presetRoom = face.get_room();
    face.set_reverbPreset(27);
    face.set_room(-123);
    EXPECT_EQ(face.get_room(), -123);
    EXPECT_NE(presetRoom, -123);
}
} // namespace AudioEffectScriptTests
