// Audio sources come from scenes. A record is read (streamed, byte-swapped or checked, as
// stored by version 4, 2 or 1), held to its ranges, and its values given to a playing source in a
// small scene on a software kit on manual output; a frame of updates follows while the listener
// moves. Nothing the record holds may bring a value out of range, or a non-finite one, to the kit.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version: 4, 1, 2, 4; bits 4-7
// where the listener moves to), then the record.
#include "FuzzAudio.h"
#include "FuzzObjectReads.h"
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace AudioSourcesFuzz
{
AudioManager* s_Manager = nullptr;
AudioClip* s_Clip = nullptr;
AudioSource* s_Source = nullptr;
Transform* s_Ear = nullptr;

using FuzzAudio::Require;

void MakeScene()
{
    // A looping mono tone in a file of our own: the clip the source plays.
    std::vector<float> samples(4800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    const std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 48000, samples.data(), 4800);
    char path[] = "/tmp/orvane-fuzz-source-XXXXXX";
    const int fd = mkstemp(path);
    Require(fd >= 0);
    Require(write(fd, wav.data(), wav.size()) == static_cast<ssize_t>(wav.size()));
    close(fd);
    s_Clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    s_Clip->m_Channels = 1;
    s_Clip->m_Frequency = 48000;
    s_Clip->m_Length = 0.1f;
    s_Clip->m_Resource.m_Source = path;
    s_Clip->m_Resource.m_Size = wav.size();
    s_Clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    unlink(path);

    Orvane::GameObject& ear = CreateGameObject("ear", "Transform", "AudioListener", nullptr);
    s_Ear = ear.QueryComponentTransform();
    Orvane::GameObject& go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
    s_Source = go.QueryComponent<AudioSource>();
    s_Source->SetAudioClip(s_Clip);
}

// The read record's values, given to the scene's source as a script would.
void Apply(AudioSource& from, AudioSource& to)
{
    to.SetMinDistance(from.GetMinDistance());
    to.SetMaxDistance(from.GetMaxDistance());
    to.SetVolume(from.GetVolume());
    to.SetPitch(from.GetPitch());
    to.SetLoop(from.GetLoop());
    to.SetMute(from.GetMute());
    to.SetPriority(from.GetPriority());
    to.SetDopplerLevel(from.GetDopplerLevel());
    to.SetStereoPan(from.GetStereoPan());
    to.SetRolloffMode(from.GetRolloffMode());
    to.SetBypassReverbZones(from.GetBypassReverbZones());
    to.SetCustomRolloffCurve(from.GetCustomRolloffCurve());
    to.SetCustomSpatialBlendCurve(from.GetCustomSpatialBlendCurve());
    to.SetCustomSpreadCurve(from.GetCustomSpreadCurve());
    to.SetCustomReverbZoneMixCurve(from.GetCustomReverbZoneMixCurve());
}

void RequireKitValues(FMOD::Channel* channel)
{
    if (channel == nullptr)
        return;
    float value = NAN;
    if (channel->get3DPanLevel(&value) == FMOD_OK)
        Require(value >= 0.0f && value <= 1.0f);
    if (channel->get3DSpread(&value) == FMOD_OK)
        Require(value >= 0.0f && value <= 360.0f);
    if (channel->getVolume(&value) == FMOD_OK)
        Require(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
    if (channel->getPan(&value) == FMOD_OK)
        Require(value >= -1.0f && value <= 1.0f);
    if (channel->getFrequency(&value) == FMOD_OK)
        Require(std::isfinite(value));
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    if (channel->getReverbProperties(&reverb) == FMOD_OK)
        Require(reverb.Room >= -10000 && reverb.Room <= 1000);
}
} // namespace AudioSourcesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioSourcesFuzz;
    static bool initialized = []
    {
        s_Manager = FuzzAudio::StartManualAudio();
        MakeScene();
        return true;
    }();
    (void)initialized;
    if (size < 1 || s_Manager->GetFMODSystem() == nullptr)
        return 0;
    const int read = data[0] & 3;
    static const int kVersions[] = {0, 1, 2, 0};
    const int version = kVersions[(data[0] >> 2) & 3];
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    auto* record =
        static_cast<AudioSource*>(Object::Produce(AudioSource::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (read < 2)
        FuzzObjectReads::Read(*record, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(*record, bytes, read == 3, version);
    // The record is data here, not a component of a scene object: whichever object its stored
    // game object names stays untouched.
    record->SetGameObjectInternal(nullptr);
    record->CheckConsistency();
    Require(record->GetVolume() >= 0.0f && record->GetVolume() <= 1.0f);
    // For distances beyond float's resolution the minimum step above the minimum is lost: the
    // maximum is then equal to it, which every rolloff mode takes.
    Require(record->GetMinDistance() >= 0.0f && record->GetMaxDistance() >= record->GetMinDistance());
    for (float distance : {0.0f, 0.5f, 1.0f, 2.0f, 10.0f, 1e6f})
    {
        const float attenuation = record->EvaluateAttenuationCurve(distance);
        Require(attenuation >= 0.0f && attenuation <= 1.0f);
    }

    s_Source->Reset();
    s_Source->SetAudioClip(s_Clip);
    Apply(*record, *s_Source);
    s_Source->Play();
    s_Manager->Update();
    s_Ear->SetPosition(Vector3f(static_cast<float>(data[0] >> 4) - 8.0f, 0.0f, 1.0f));
    s_Manager->Update();
    s_Manager->GetSoundManager().Update();
    if (SoundChannelInstance* instance = s_Source->GetChannel().GetInstance())
        RequireKitValues(instance->GetFMODChannel());
    static std::vector<float> out(256 * 2);
    s_Manager->GetFMODSystem()->mixManual(256, out.data());
    for (float sample : out)
        Require(std::isfinite(sample));
    s_Source->Stop(true);
    FuzzObjectReads::WriteBack(*record);
    delete_object_internal(record);
    return 0;
}
