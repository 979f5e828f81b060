// Reverb zones over the software kit: distances and values held to their ranges, presets and the
// user preset as the kit receives them, and a zone's reverb fading as the listener walks out.
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace AudioTesting;

namespace
{
AudioReverbZone& AddZone()
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("zone");
    std::string error;
    Orvane::Component* zone = AddComponent(go, "AudioReverbZone", &error);
    EXPECT_NE(zone, nullptr) << error;
    return *static_cast<AudioReverbZone*>(zone);
}

FMOD_REVERB_PROPERTIES KitProperties(AudioReverbZone& zone)
{
    FMOD_REVERB_PROPERTIES properties{};
    EXPECT_EQ(zone.GetReverb()->getProperties(&properties), FMOD_OK);
    return properties;
}
} // namespace

class AudioReverbZoneTest : public AudioObjectTest
{
};

TEST_F(AudioReverbZoneTest, DistancesAndValuesAreHeldToTheirRanges)
{
    StartAudio();
    AudioReverbZone& zone = AddZone();
    zone.SetMinDistance(-5.0f);
    EXPECT_FLOAT_EQ(zone.GetMinDistance(), 0.0f);
    zone.SetMinDistance(10.0f);
    zone.SetMaxDistance(3.0f);
    EXPECT_FLOAT_EQ(zone.GetMaxDistance(), 10.0f);
    float minDistance = 0, maxDistance = 0;
    zone.GetReverb()->get3DAttributes(nullptr, &minDistance, &maxDistance);
    EXPECT_FLOAT_EQ(minDistance, 10.0f);
    EXPECT_FLOAT_EQ(maxDistance, 10.0f);

    zone.m_DecayTime = 0.0f;
    zone.m_HFReference = 500.0f;
    zone.m_LFReference = 5000.0f;
    zone.m_Density = 150.0f;
    zone.m_Room = 300;
    zone.m_ReflectionsDelay = std::nanf("");
    zone.CheckConsistency();
    EXPECT_FLOAT_EQ(zone.m_DecayTime, 0.1f);
    EXPECT_FLOAT_EQ(zone.m_HFReference, 1000.0f);
    EXPECT_FLOAT_EQ(zone.m_LFReference, 1000.0f);
    EXPECT_FLOAT_EQ(zone.m_Density, 100.0f);
    EXPECT_EQ(zone.m_Room, 0);
    EXPECT_FLOAT_EQ(zone.m_ReflectionsDelay, 0.0f);
}

TEST_F(AudioReverbZoneTest, PresetsReachTheKitAndTheUserPresetSendsTheZonesOwnValues)
{
    StartAudio();
    AudioReverbZone& zone = AddZone();
    ASSERT_NE(zone.GetReverb(), nullptr);
    EXPECT_EQ(zone.GetReverbPreset(), 1);
    EXPECT_EQ(KitProperties(zone).Room, -1000);
    EXPECT_FLOAT_EQ(KitProperties(zone).DecayTime, 1.49f);

    zone.SetReverbPreset(0);
    zone.SetFMODValues();
    EXPECT_EQ(KitProperties(zone).Room, -10000);
    EXPECT_EQ(KitProperties(zone).Environment, -1);

    // A value changed under a preset is overwritten when the preset is loaded again.
    zone.SetReverbPreset(4);
    zone.m_Room = -2500;
    zone.SetReverbPreset(5);
    EXPECT_EQ(zone.m_Room, -1000);

    zone.m_Reverb = 1500;
    zone.m_RoomRolloffFactor = 3.0f;
    zone.SetReverbPreset(27);
    EXPECT_EQ(zone.m_Reverb, 1500); // kept
    EXPECT_FLOAT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    zone.SetFMODValues();
    const FMOD_REVERB_PROPERTIES user = KitProperties(zone);
    EXPECT_EQ(user.Reverb, 1500);
    EXPECT_EQ(user.Room, -1000);
    EXPECT_FLOAT_EQ(user.DecayTime, 0.5f); // preset 5's
    EXPECT_EQ(user.Flags, 0x33fu);
    EXPECT_EQ(user.Environment, -1);
}

TEST_F(AudioReverbZoneTest, DisablingDeactivatesTheReverbAndTheManagerListsEnabledZonesNewestFirst)
{
    AudioManager& manager = StartAudio();
    AudioReverbZone& first = AddZone();
    AudioReverbZone& second = AddZone();
    ASSERT_EQ(manager.GetReverbZones().size(), 2u);
    EXPECT_EQ(manager.GetReverbZones()[0], &second);
    first.SetEnabled(false);
    bool active = true;
    first.GetReverb()->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_EQ(manager.GetReverbZones(), std::vector<AudioReverbZone*>{&second});
    first.SetEnabled(true);
    first.GetReverb()->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioReverbZoneTest, AListenerWalkingOutOfAZoneHearsItsReverbFade)
{
    AudioManager& manager = StartAudio();
    AudioReverbZone& zone = AddZone();
    zone.GetGameObject().GetComponentTransform().SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    zone.SetMinDistance(10.0f);
    zone.SetMaxDistance(20.0f);
    manager.Update(); // the zone follows its object

    // A burst in the effects group; what remains after it stopped is the zone's tail.
    auto tailAt = [&](float x)
    {
        const FMOD_VECTOR at = {x, 0, 0}, zero = {0, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
        manager.UpdateListener(at, zero, forward, up);
        MixFrames(Kit(), 48000);
        FMOD::Sound* sound = MakeFloatSound(Kit(), 1, 4096, [](unsigned int i) { return 0.5f * std::sin(i * 0.09f); });
        FMOD::Channel* channel = nullptr;
        Kit()->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        channel->setChannelGroup(manager.GetChannelGroup_FX_UseVolume());
        MixFrames(Kit(), 4096);
        const std::vector<float> tail = MixFrames(Kit(), 8192);
        sound->release();
        double sum = 0;
        for (float v : tail)
            sum += static_cast<double>(v) * v;
        return std::sqrt(sum / tail.size());
    };
    const double inside = tailAt(95.0f);
    const double edge = tailAt(85.0f);
    const double outside = tailAt(70.0f);
    EXPECT_GT(inside, 1e-3);
    EXPECT_LT(edge, inside * 0.7);
    EXPECT_GT(edge, inside * 0.3);
    EXPECT_EQ(outside, 0.0);
}

TEST_F(AudioReverbZoneTest, WithAudioDisabledAZoneMakesNoReverb)
{
    AudioSettings settings;
    settings.disableAudio = true;
    StartAudio(settings);
    AudioReverbZone& zone = AddZone();
    EXPECT_EQ(zone.GetReverb(), nullptr);
    zone.SetMinDistance(4.0f);
    zone.Update();
}
