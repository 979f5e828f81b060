#pragma once
// Scenes of audio components over a started audio manager on manual output: clips made from
// WAV files written for the test, sources and listeners on game objects, and a stand-in for the
// rigid body class the update mode looks for.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Graphics/Transform.h"

#include <string>
#include <vector>

namespace AudioTesting
{
// Class 54 stands for the rigid body the update mode looks for.
class RigidbodyStandIn : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(RigidbodyStandIn, Orvane::Component, 54, "Rigidbody")
public:
    RigidbodyStandIn(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
};

class AudioSceneTest : public AudioObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A clip over a WAV file of float frames made by value(frame) (mono at 48 kHz by default).
    template<class Value>
    AudioClip& MakeClip(unsigned int frames, Value value, int channels = 1, int rate = 48000)
    {
        std::vector<float> samples(static_cast<size_t>(frames) * channels);
        for (unsigned int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                samples[static_cast<size_t>(f) * channels + c] = value(f);
        return MakeClipFromSamples(samples, channels, rate);
    }
    AudioClip& MakeClipFromSamples(const std::vector<float>& samples, int channels, int rate);
    AudioClip& MakeDescribedClip();

    // The manager on OpenAL's loopback device instead of the manual output; false when this
    // host's OpenAL has none.
    bool StartLoopbackAudio();
    AudioSource& AddSource(const char* name, const Vector3f& position, AudioClip* clip);
    AudioListener& AddListener(const char* name, const Vector3f& position);
    // One player frame: the manager's update and the sound manager's.
    void Frame();
    std::vector<float> Mix(unsigned int frames) { return MixFrames(Kit(), frames); }

    std::vector<std::string> m_Files;
};

// A constant signal for MakeClip.
inline auto Dc(float level)
{
    return [level](unsigned int) { return level; };
}

// Root-mean-square of one channel of interleaved stereo frames from frame skip on.
double ChannelRms(const std::vector<float>& stereo, int channel, size_t skip = 0);
} // namespace AudioTesting
