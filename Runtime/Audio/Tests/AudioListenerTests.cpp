// Audio listeners: where they update, what orientation reaches the kit, and the filters they
// hang into the effect branch.
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioTesting;

// Places listeners in a small scene and asks the kit what it received for listener 0: position,
// velocity, forward and up. A listener passes its transform on in DoUpdate, which the tests call
// directly or reach through the manager's Update and FixedUpdate. The last test also mixes sound,
// since a value that is not finite would show up in the output samples. The manager keeps several
// listeners but measures from one of them, so the order in which they are added matters.
class AudioListenerTest : public AudioSceneTest
{
};

TEST_F(AudioListenerTest, UnderARigidBodyAListenerUpdatesInTheFixedStepElseEveryFrame)
{
    StartAudio();
    Transform& body = ObjectModelTesting::MakeTransform("body", nullptr, "Rigidbody");
    AudioListener& carried = AddListener("carried", Vector3f(0, 0, 0));
    // The listener is put under the body only after it was added, so its update mode is checked
    // after the next Update.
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
    // Forward is the z axis, which a z scale of 0 shrinks to zero length, leaving no direction to
    // normalise. The kit must then get a plain zero vector; up keeps its length of 1 because the y
    // scale is still 1.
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
    // No Update runs between adding the filter and reading the head of the group, so the filter
    // must join the chain while it is being added.
    auto* lowPass = static_cast<AudioLowPassFilter*>(AddComponent(listener.GetGameObject(), "AudioLowPassFilter"));
    ASSERT_NE(lowPass, nullptr);
    FMOD::DSP* head = nullptr;
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
    EXPECT_EQ(head, lowPass->GetDSP());
}

// A NaN listener position would turn every output sample NaN, a NaN velocity would silence the
// 3D mix: such values are ignored, with one warning while they last.
TEST_F(AudioListenerTest, AListenerPositionOrVelocityThatIsNotFiniteIsIgnoredWithOneWarning)
{
    StartAudio();
    AudioListener& listener = AddListener("ear", Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip(48000, Dc(0.8f));
    AudioSource& source = AddSource("source", Vector3f(2, 0, 0), &clip);
    source.SetSpatialBlendMix(1.0f);
    source.SetLoop(true);
    source.Play();
    Frame();
    // This block is thrown away so that the reference level is taken from a source that is already
    // running.
    Mix(1024);
    const double heard = ChannelRms(Mix(1024), 1);
    // Guards the later comparison: against a silent reference, a silent result would pass as well.
    ASSERT_GT(heard, 0.1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Transform& transform = listener.GetGameObject().GetComponentTransform();
    CapturedLog log;
    transform.SetPosition(Vector3f(nan, 0, 0));
    // Three faulty updates in a row must still add up to the single warning counted below.
    for (int frame = 0; frame < 3; ++frame)
        listener.DoUpdate();
    // Both vectors start at 1, so the zeros expected below must have come from the kit. Zero is
    // also the last good position.
    FMOD_VECTOR position{1, 1, 1}, velocity{1, 1, 1};
    Kit()->get3DListenerAttributes(0, &position, &velocity, nullptr, nullptr);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(velocity.x, 0.0f);
    Frame();
    std::vector<float> out = Mix(1024);
    // Checks sample by sample, so a failure names the first bad one.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
    EXPECT_NEAR(ChannelRms(out, 1), heard, heard * 0.01);
    EXPECT_EQ(log.Count("not finite"), 1u);

    // A finite position again is taken, and a later fault warns again.
    transform.SetPosition(Vector3f(0, 0, 1));
    listener.DoUpdate();
    listener.DoUpdate();
    Kit()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(position.z, 1.0f);
    // Clears the first warning, so the count at the end covers the second fault alone.
    log.Clear();
    const FMOD_VECTOR at{0, 0, 1}, still{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    // Goes straight to the manager to send a bad velocity with a good position. Two bad calls in a
    // row, with an infinity and NaNs between them, must give one warning and leave the kit's
    // velocity at zero.
    m_Manager->UpdateListener(at, FMOD_VECTOR{inf, 0, nan}, forward, up);
    m_Manager->UpdateListener(at, FMOD_VECTOR{nan, 0, 0}, forward, up);
    Kit()->get3DListenerAttributes(0, nullptr, &velocity, nullptr, nullptr);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    Frame();
    EXPECT_GT(ChannelRms(Mix(1024), 1), 0.1);
    EXPECT_EQ(log.Count("not finite"), 1u);
    m_Manager->UpdateListener(at, still, forward, up);
}
