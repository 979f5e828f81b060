// Audio listeners: where they update, what orientation reaches the kit, and the filters they
// hang into the effect branch.
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

using namespace AudioTesting;

class AudioListenerTest : public AudioSceneTest
{
};

TEST_F(AudioListenerTest, UnderARigidBodyAListenerUpdatesInTheFixedStepElseEveryFrame)
{
    StartAudio();
    Transform& body = ObjectModelTesting::MakeTransform("body", nullptr, "Rigidbody");
    AudioListener& carried = AddListener("carried", Vector3f(0, 0, 0));
    carried.GetGameObject().GetComponentTransform().SetParent(&body);
    AudioListener& free = AddListener("free", Vector3f(0, 0, 0));
    m_Manager->Update();
    EXPECT_EQ(carried.GetVelocityUpdateMode(), AudioManager::kUpdateInFixedStep);
    EXPECT_EQ(free.GetVelocityUpdateMode(), AudioManager::kUpdateEveryFrame);
    // The last one added is the listener sources measure from.
    EXPECT_EQ(m_Manager->GetAudioListener(), &free);

    // Moved, the carried listener tells the kit only in the fixed step.
    m_Manager->RemoveAudioListener(&free);
    body.SetPosition(Vector3f(3, 0, 0));
    m_Manager->Update();
    FMOD_VECTOR position{};
    Kit()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    m_Manager->FixedUpdate();
    Kit()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(position.x, 3.0f);
}

TEST_F(AudioListenerTest, AnAxisScaledToNothingSendsAZeroForward)
{
    StartAudio();
    AudioListener& listener = AddListener("ear", Vector3f(1, 2, 3));
    FMOD_VECTOR forward{}, up{};
    Kit()->get3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
    EXPECT_FLOAT_EQ(forward.z, 1.0f);
    listener.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(1, 1, 0));
    listener.DoUpdate();
    Kit()->get3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
    EXPECT_FLOAT_EQ(forward.x, 0.0f);
    EXPECT_FLOAT_EQ(forward.y, 0.0f);
    EXPECT_FLOAT_EQ(forward.z, 0.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
}

TEST_F(AudioListenerTest, ALowPassAddedToTheListenerJoinsTheEffectBranchAtOnce)
{
    StartAudio();
    AudioListener& listener = AddListener("ear", Vector3f(0, 0, 0));
    auto* lowPass = static_cast<AudioLowPassFilter*>(AddComponent(listener.GetGameObject(), "AudioLowPassFilter"));
    ASSERT_NE(lowPass, nullptr);
    FMOD::DSP* head = nullptr;
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    EXPECT_EQ(head, lowPass->GetDSP());
}
