// A source's spatializer plug-in, from a fake plug-in table: its instance in the source's dry
// group, the kit's own panning switched off, the block the plug-in reads (matrices, blend,
// spread, pan, reverb mix), its distance attenuation and its parameters.
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AudioTesting;

// Named: the test programs merge sources, and other files have helpers of these names.
namespace AudioSpatializerTesting
{
struct SpatializerJournal
{
    int creates = 0;
    int releases = 0;
    float parameter = 0.0f;
    // What the attenuation callback answers: its result and the value it offers.
    int attenuationResult = 1;
    float attenuationOffered = 0.0f;
    float distanceSeen = -1.0f;
    float attenuationSeen = -1.0f;
};
SpatializerJournal& Journal()
{
    static SpatializerJournal journal;
    return journal;
}

int Attenuate(OrvaneAudioEffectState*, float distance, float attenuation, float* out)
{
    Journal().distanceSeen = distance;
    Journal().attenuationSeen = attenuation;
    *out = Journal().attenuationOffered;
    return Journal().attenuationResult;
}

int Create(OrvaneAudioEffectState* state)
{
    ++Journal().creates;
    state->spatializerData->distanceAttenuationCallback = &Attenuate;
    return 0;
}

int Release(OrvaneAudioEffectState*)
{
    ++Journal().releases;
    return 0;
}

int Process(OrvaneAudioEffectState*, float* in, float* out, unsigned int length, int, int outChannels)
{
    std::memcpy(out, in, sizeof(float) * length * outChannels);
    return 0;
}

int SetFloat(OrvaneAudioEffectState*, int index, float value)
{
    if (index != 0)
        return 1;
    Journal().parameter = value;
    return 0;
}

int GetFloat(OrvaneAudioEffectState*, int index, float* value, char*)
{
    if (index != 0)
        return 1;
    *value = Journal().parameter;
    return 0;
}

AudioEffectParameterDefinition s_Width = {"width", "", "Source width", 0.0f, 1.0f, 0.5f, 1.0f, 1.0f};
OrvaneAudioEffectDefinition s_Spatializer = []
{
    OrvaneAudioEffectDefinition d = MakeEffectDefinition("Test Spatializer", &Process);
    d.flags = kAudioEffectDefinitionFlags_IsSpatializer;
    d.create = &Create;
    d.release = &Release;
    d.numParameters = 1;
    d.paramDefs = &s_Width;
    d.setFloatParameter = &SetFloat;
    d.getFloatParameter = &GetFloat;
    return d;
}();
OrvaneAudioEffectDefinition* s_Table[] = {&s_Spatializer};

int Table(OrvaneAudioEffectDefinition*** out)
{
    *out = s_Table;
    return 1;
}

AnimationCurve SingleKey(float value)
{
    AnimationCurve curve;
    AnimationCurve::Keyframe key(0.0f, value);
    key.inSlope = key.outSlope = 0.0f;
    curve.AddKey(key);
    return curve;
}

float KitFloat(FMOD_RESULT (FMOD::Channel::*get)(float*), FMOD::Channel* channel)
{
    float value = -1.0f;
    EXPECT_EQ((channel->*get)(&value), FMOD_OK);
    return value;
}

class AudioSpatializerTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        Journal() = SpatializerJournal();
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeCleanup();
        RuntimeInitialize();
        OrvanePluginRegistry::Plugin plugin;
        plugin.name = "spatial";
        plugin.audioEffectDefinitions = &Table;
        GetPluginRegistry()->AddPlugin(plugin);
        AudioSceneTest::SetUp();
    }
    void TearDown() override
    {
        AudioSceneTest::TearDown();
        RuntimeCleanup();
        if (m_WasInitialized)
            RuntimeInitialize();
    }
    void StartWithSpatializer(const char* name = "Test Spatializer")
    {
        AudioSettings settings;
        settings.spatializerPlugin = name;
        StartAudio(settings);
    }
    // A listener at (1, 0, 0) and a spatialized source 4 m in front of it, playing a loop.
    AudioSource& PlaySpatialized()
    {
        AddListener("ear", Vector3f(1, 0, 0));
        AudioClip& clip = MakeClip(4800, Dc(0.5f));
        AudioSource& source = AddSource("source", Vector3f(1, 0, 4), &clip);
        source.SetLoop(true);
        source.SetSpatialize(true);
        source.SetSpatialBlendMix(1.0f);
        source.SetStereoPan(0.5f);
        source.SetCustomSpreadCurve(SingleKey(0.25f));
        source.SetVolume(0.8f);
        source.Play();
        Frame();
        return source;
    }

    bool m_WasInitialized = false;
};

TEST_F(AudioSpatializerTest, TheInstanceSitsInTheDryGroupAndTheKitMixesThePlayPlain)
{
    StartWithSpatializer();
    AudioSource& source = PlaySpatialized();
    ASSERT_NE(source.GetSpatializerDSP(), nullptr);
    EXPECT_EQ(Journal().creates, 1);
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(source.GetDryGroup()->getDSPHead(&head), FMOD_OK);
    EXPECT_EQ(head, source.GetSpatializerDSP());

    // Whatever the curves say, the kit pans nothing: the plug-in places the sound.
    FMOD::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(KitFloat(&FMOD::Channel::get3DPanLevel, channel), 0.0f);
    EXPECT_EQ(KitFloat(&FMOD::Channel::get3DSpread, channel), 180.0f);
    EXPECT_EQ(KitFloat(&FMOD::Channel::getPan, channel), 0.0f);

    // The curves' values reach the block instead.
    const OrvaneAudioSpatializerData& data = *source.GetSpatializerData();
    EXPECT_EQ(data.spatialBlend, 1.0f);
    EXPECT_EQ(data.spread, 90.0f);
    EXPECT_EQ(data.stereoPan, 0.5f);
    EXPECT_EQ(data.reverbZoneMix, 1.0f);

    // Without it the kit gets the curves' values again, and the plug-in is released.
    source.SetSpatialize(false);
    EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    EXPECT_EQ(Journal().releases, 1);
    EXPECT_EQ(KitFloat(&FMOD::Channel::get3DPanLevel, channel), 1.0f);
    EXPECT_EQ(KitFloat(&FMOD::Channel::get3DSpread, channel), 90.0f);
    EXPECT_EQ(KitFloat(&FMOD::Channel::getPan, channel), 0.5f);
}

TEST_F(AudioSpatializerTest, TheBlockHoldsTheSourcesPlacementAndTheListenersInverse)
{
    StartWithSpatializer();
    AudioSource& source = PlaySpatialized();
    const OrvaneAudioSpatializerData& data = *source.GetSpatializerData();
    // Column-major: the translation is the last column.
    EXPECT_EQ(data.sourceMatrix[12], 1.0f);
    EXPECT_EQ(data.sourceMatrix[13], 0.0f);
    EXPECT_EQ(data.sourceMatrix[14], 4.0f);
    EXPECT_EQ(data.listenerMatrix[12], -1.0f);
    EXPECT_EQ(data.listenerMatrix[14], 0.0f);
    EXPECT_EQ(data.listenerMatrix[0], 1.0f);

    // The source moves: the next update hands its new place on.
    source.GetGameObject().GetComponentTransform().SetPosition(Vector3f(-2, 3, 0));
    Frame();
    EXPECT_EQ(data.sourceMatrix[12], -2.0f);
    EXPECT_EQ(data.sourceMatrix[13], 3.0f);
    EXPECT_EQ(data.sourceMatrix[14], 0.0f);
}

TEST_F(AudioSpatializerTest, TheSourceAttenuatesByDistanceAndThePluginMayReplaceIt)
{
    StartWithSpatializer();
    AudioSource& source = PlaySpatialized();
    FMOD::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(channel, nullptr);
    // Logarithmic rolloff from 1 m at 4 m: a quarter, fully 3D, of the source's 0.8.
    EXPECT_NEAR(KitFloat(&FMOD::Channel::getVolume, channel), 0.8f * 0.25f, 1e-6);
    EXPECT_EQ(Journal().distanceSeen, 4.0f);
    EXPECT_EQ(Journal().attenuationSeen, 0.25f);

    struct Case
    {
        int result;
        float offered;
        float expected;
    };
    const Case cases[] = {
        {0, 0.7f, 0.7f},  // taken
        {1, 0.7f, 0.25f}, // refused: the engine's value stays
        {0, 3.0f, 1.0f},  // clamped to full volume
        {0, NAN, 0.25f},  // not a value: the engine's stays
    };
    for (const Case& c : cases)
    {
        Journal().attenuationResult = c.result;
        Journal().attenuationOffered = c.offered;
        EXPECT_EQ(source.CalculateDistanceAttenuation(), c.expected) << c.result << " " << c.offered;
    }

    // Half 3D: the attenuation is blended in halfway.
    Journal().attenuationResult = 1;
    source.SetSpatialBlendMix(0.5f);
    Frame();
    EXPECT_NEAR(KitFloat(&FMOD::Channel::getVolume, channel), 0.8f * (1.0f + (0.25f - 1.0f) * 0.5f), 1e-6);
}

TEST_F(AudioSpatializerTest, ParametersReachThePluginOnlyThroughAnInstance)
{
    StartWithSpatializer();
    AudioSource& source = PlaySpatialized();
    float value = -1.0f;
    EXPECT_TRUE(source.SetSpatializerFloat(0, 0.3f));
    EXPECT_TRUE(source.GetSpatializerFloat(0, &value));
    EXPECT_EQ(value, 0.3f);
    EXPECT_FALSE(source.SetSpatializerFloat(5, 0.3f));
    EXPECT_FALSE(source.GetSpatializerFloat(5, &value));

    source.SetSpatialize(false);
    EXPECT_FALSE(source.SetSpatializerFloat(0, 0.9f));
    EXPECT_FALSE(source.GetSpatializerFloat(0, &value));
    EXPECT_EQ(Journal().parameter, 0.3f);
}

TEST_F(AudioSpatializerTest, WithoutASelectedPluginTheSourcePlaysUnspatializedAndSaysSo)
{
    StartWithSpatializer("No Such Spatializer");
    CapturedLog log;
    AudioSource& source = PlaySpatialized();
    EXPECT_TRUE(log.Contains("Failed to initialize spatializer. No plugin has been selected."));
    EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    EXPECT_EQ(source.GetSpatializerData(), nullptr);
    EXPECT_EQ(Journal().creates, 0);
    FMOD::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(KitFloat(&FMOD::Channel::get3DPanLevel, channel), 1.0f);
}
} // namespace AudioSpatializerTesting
