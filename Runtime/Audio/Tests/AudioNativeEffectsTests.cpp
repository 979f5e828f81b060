// Native effects from a fake plug-in table: the definition list kept in step with the plug-ins,
// instances made on the software kit, the states the callbacks receive, side chains and results.
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/RuntimeInitialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace AudioNativeEffectsTests
{
using namespace AudioTesting;

namespace
{
struct EffectJournal
{
    int creates = 0;
    int releases = 0;
    bool identityBeforeCreate = false;
    std::vector<float> sideChainSeen;
    int processResult = 0;
};
EffectJournal& Journal()
{
    static EffectJournal journal;
    return journal;
}

bool IsIdentity(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

int Create(OrvaneAudioEffectState* state)
{
    ++Journal().creates;
    Journal().identityBeforeCreate = state->spatializerData != nullptr &&
                                     IsIdentity(state->spatializerData->listenerMatrix) &&
                                     IsIdentity(state->spatializerData->sourceMatrix);
    return 0;
}

int Release(OrvaneAudioEffectState*)
{
    ++Journal().releases;
    return 0;
}

int Process(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length, int, int outChannels)
{
    if (state->sideChainBuffer != nullptr)
        Journal().sideChainSeen.push_back(state->sideChainBuffer[0]);
    std::memcpy(out, in, sizeof(float) * length * outChannels);
    return Journal().processResult;
}

OrvaneAudioEffectDefinition Effect(const char* name, uint64_t flags = 0)
{
    OrvaneAudioEffectDefinition definition = MakeEffectDefinition(name, &Process);
    definition.create = &Create;
    definition.release = &Release;
    definition.flags = flags;
    return definition;
}

// Two plug-ins: the first offers "Gain" (no parameters) and "Pan", the second "Gain" again and a
// spatializer.
AudioEffectParameterDefinition s_PanParameter = {"pan", "", "Stereo position", -1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
OrvaneAudioEffectDefinition s_Gain = Effect("Gain");
OrvaneAudioEffectDefinition s_Pan = []
{
    OrvaneAudioEffectDefinition d = Effect("Pan");
    d.numParameters = 1;
    d.paramDefs = &s_PanParameter;
    return d;
}();
OrvaneAudioEffectDefinition s_GainAgain = Effect("Gain");
OrvaneAudioEffectDefinition s_Spatializer = Effect("Room Spatializer", kAudioEffectDefinitionFlags_IsSpatializer);
OrvaneAudioEffectDefinition* s_First[] = {&s_Gain, &s_Pan};
OrvaneAudioEffectDefinition* s_Second[] = {&s_GainAgain, &s_Spatializer};

int FirstTable(OrvaneAudioEffectDefinition*** out)
{
    *out = s_First;
    return 2;
}
int SecondTable(OrvaneAudioEffectDefinition*** out)
{
    *out = s_Second;
    return 2;
}

std::vector<std::string> Names(AudioEffectInternalDefinition** definitions, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(definitions[i]->GetName());
    return names;
}

class AudioNativeEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal() = EffectJournal();
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeCleanup();
        RuntimeInitialize();
        m_Manager = std::make_unique<AudioManager>(AudioSettings(), m_Device.Factory());
        m_Manager->AwakeFromLoad();
    }
    void TearDown() override
    {
        m_Manager.reset();
        RuntimeCleanup();
        if (m_WasInitialized)
            RuntimeInitialize();
    }
    FMOD::System* Kit() const { return m_Manager->GetFMODSystem(); }
    static void AddPlugin(const char* name, int (*table)(OrvaneAudioEffectDefinition***))
    {
        OrvanePluginRegistry::Plugin plugin;
        plugin.name = name;
        plugin.audioEffectDefinitions = table;
        GetPluginRegistry()->AddPlugin(plugin);
    }

    ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
    bool m_WasInitialized = false;
};
} // namespace

TEST_F(AudioNativeEffectsTest, TheListFollowsThePluginsOneDefinitionPerNameAndTheLastTakesAGoneOnesPlace)
{
    int count = -1;
    EXPECT_EQ(GetAudioEffectDefinitions(&count), nullptr);
    EXPECT_EQ(count, 0);
    AddPlugin("first", &FirstTable);
    AddPlugin("second", &SecondTable);
    AudioEffectInternalDefinition** list = GetAudioEffectDefinitions(&count);
    EXPECT_EQ(Names(list, count), (std::vector<std::string>{"Gain", "Pan", "Room Spatializer"}));
    AudioEffectInternalDefinition* spatializer = list[2];

    // A definition without parameters still makes units, and they are released with it.
    FMOD::DSP* gain = list[0]->CreateDSP(Kit(), nullptr, nullptr);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(list[0]->GetKitDescription().numparameters, 0);
    EXPECT_EQ(list[1]->GetKitDescription().numparameters, 1);
    EXPECT_STREQ(list[1]->GetDefinition().paramDefs[0].description, "Stereo position");
    EXPECT_EQ(Journal().creates, 1);

    // Only the second plug-in remains: "Pan" goes, the last definition takes its index.
    RuntimeCleanup();
    RuntimeInitialize();
    AddPlugin("second", &SecondTable);
    list = GetAudioEffectDefinitions(&count);
    EXPECT_EQ(Names(list, count), (std::vector<std::string>{"Gain", "Room Spatializer"}));
    EXPECT_EQ(list[1], spatializer);

    RuntimeCleanup();
    RuntimeInitialize();
    list = GetAudioEffectDefinitions(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Journal().releases, 1); // the gain unit went with its definition
}

TEST_F(AudioNativeEffectsTest, ASpatializerSeesIdentityMatricesBeforeItsCreateAndIsFoundByTheSettingsName)
{
    AddPlugin("second", &SecondTable);
    std::vector<AudioEffectInternalDefinition*> spatializers;
    GetAudioSpatializerDefinitions(spatializers);
    ASSERT_EQ(spatializers.size(), 1u);
    OrvaneAudioSpatializerData* data = nullptr;
    FMOD::DSP* dsp = spatializers[0]->CreateDSP(Kit(), nullptr, nullptr, &data);
    ASSERT_NE(dsp, nullptr);
    EXPECT_TRUE(Journal().identityBeforeCreate);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(m_Manager->GetCurrentSpatializerDefinition(), nullptr);
    m_Manager->GetSettings().spatializerPlugin = "Room Spatializer";
    EXPECT_EQ(m_Manager->GetCurrentSpatializerDefinition(), spatializers[0]);
    m_Manager->GetSettings().spatializerPlugin = "Room";
    EXPECT_EQ(m_Manager->GetCurrentSpatializerDefinition(), nullptr);
}

TEST_F(AudioNativeEffectsTest, AStaleSideChainIsClearedBeforeTheBlockAndAFreshOneAfterIt)
{
    OrvaneAudioEffectDefinition definition = Effect("Ducker", kAudioEffectDefinitionFlags_IsSideChainTarget);
    AudioEffectInternalDefinition internal(definition, true);
    std::vector<float> sideChain(4096, 0.0f);
    FMOD::DSP* dsp = internal.CreateDSP(Kit(), nullptr, sideChain.data());
    ASSERT_NE(dsp, nullptr);
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    auto blockWithSideChain = [&]
    {
        std::fill(sideChain.begin(), sideChain.end(), 1.0f);
        MixFrames(Kit(), 1024);
        return sideChain[0];
    };
    blockWithSideChain();                  // the first block follows no block of this unit
    EXPECT_EQ(blockWithSideChain(), 0.0f); // cleared after a block that used it
    dsp->setBypass(true);
    MixFrames(Kit(), 1024);
    dsp->setBypass(false);
    blockWithSideChain();
    ASSERT_EQ(Journal().sideChainSeen.size(), 3u);
    EXPECT_EQ(Journal().sideChainSeen[0], 0.0f);
    EXPECT_EQ(Journal().sideChainSeen[1], 1.0f);
    EXPECT_EQ(Journal().sideChainSeen[2], 0.0f); // a block was skipped: stale
    EXPECT_EQ(internal.GetInstanceCount(), 1);
}

TEST_F(AudioNativeEffectsTest, APluginFailureIsTheKitsNotSupportedAndAMissingStateAnInvalidHandle)
{
    OrvaneAudioEffectDefinition definition = Effect("Failing");
    AudioEffectInternalDefinition internal(definition);
    FMOD::DSP* dsp = internal.CreateDSP(Kit(), nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    FMOD_DSP_STATE kitState{dsp, nullptr};
    float in[4] = {1, 2, 3, 4}, out[4] = {};
    const FMOD_DSP_DESCRIPTION& kit = internal.GetKitDescription();
    EXPECT_EQ(kit.read(&kitState, in, out, 2, 2, 2), FMOD_OK);
    Journal().processResult = 1;
    EXPECT_EQ(kit.read(&kitState, in, out, 2, 2, 2), FMOD_ERR_UNSUPPORTED);
    EXPECT_EQ(static_cast<int>(FMOD_ERR_UNSUPPORTED), 80);
    void* userData = nullptr;
    dsp->getUserData(&userData);
    dsp->setUserData(nullptr);
    EXPECT_EQ(kit.read(&kitState, in, out, 2, 2, 2), FMOD_ERR_INVALID_HANDLE);
    dsp->setUserData(userData);
}

TEST_F(AudioNativeEffectsTest, RecordsOfAnotherSizeOrWithoutATerminatedNameAreSkipped)
{
    struct Case
    {
        void (*spoil)(OrvaneAudioEffectDefinition&);
        bool usable;
    };
    const Case cases[] = {
        {[](OrvaneAudioEffectDefinition&) {}, true},
        {[](OrvaneAudioEffectDefinition& d) { d.structSize = 100; }, false},
        {[](OrvaneAudioEffectDefinition& d) { std::memset(d.name, 'x', sizeof(d.name)); }, false},
        {[](OrvaneAudioEffectDefinition& d) { d.numParameters = 3; }, false}, // no table
        {[](OrvaneAudioEffectDefinition& d)
         {
             d.numParameters = 1;
             d.paramDefs = &s_PanParameter;
             d.paramStructSize = 56;
         },
         false},
    };
    for (const Case& c : cases)
    {
        OrvaneAudioEffectDefinition definition = Effect("Checked");
        c.spoil(definition);
        EXPECT_EQ(IsUsableEffectDefinition(definition), c.usable);
    }
}
} // namespace AudioNativeEffectsTests
