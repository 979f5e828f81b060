/*
 * Drives one FMOD reverb object from the zone's fields. Init creates and activates that object,
 * SetFMODValues pushes position, distances and properties to it, and Update refreshes only the
 * position and distances. RemoveFromManager merely deactivates it, so a later Init can switch the
 * same object on again, while Cleanup releases it. The null state of m_FMODReverb tells the
 * methods whether there is anything to push to, so the fields can be edited while audio is off.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

ORVANE_IMPLEMENT_OBJECT(AudioReverbZone, false)

void RegisterClass_AudioReverbZone()
{
    RegisterInitializeClassCallback(AudioReverbZone::kClassID, &AudioReverbZone::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

namespace
{
int ClampInt(int value, int min, int max)
{
    return std::clamp(value, min, max);
}

} // namespace

AudioReverbZone::AudioReverbZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    AudioReverbZone::Reset();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    m_RoomRolloffFactor = 0.0f;
    // Must follow the preset assignment: it fills the remaining reverb fields from row 1, which is
    // why they are not set one by one.
    ChangeProperties();
}

FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperty(int preset) const
{
    if (preset >= 0 && preset < kReverbPresetCount)
        return GetReverbPresetProperties(preset);
    // A negative preset lands here too, not only the user preset. Starting from row 0 gives a
    // value to the properties for which the zone has no field.
    FMOD_REVERB_PROPERTIES p = GetReverbPresetProperties(0);
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    return p;
}

// For a table preset this overwrites the fields with the row. For the user preset
// GetReverbProperty returns the zone's own values, so they are copied onto themselves.
void AudioReverbZone::ChangeProperties()
{
    const FMOD_REVERB_PROPERTIES p = GetReverbProperty(m_ReverbPreset);
    m_Room = p.Room;
    m_RoomHF = p.RoomHF;
    m_RoomLF = p.RoomLF;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_Reflections = p.Reflections;
    m_ReflectionsDelay = p.ReflectionsDelay;
    m_Reverb = p.Reverb;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::VerifyValues()
{
    m_MinDistance = ClampAudioValue(m_MinDistance, 0.0f, std::numeric_limits<float>::max(), 10.0f);
    // The minimum has to be clamped first because it is the lower bound here: a minimum of 20 with
    // a maximum of 15 gives a maximum of 20.
    m_MaxDistance = ClampAudioValue(m_MaxDistance, m_MinDistance, std::numeric_limits<float>::max(), m_MinDistance);
    m_Room = ClampInt(m_Room, -10000, 0);
    m_RoomHF = ClampInt(m_RoomHF, -10000, 0);
    m_DecayTime = ClampAudioValue(m_DecayTime, 0.1f, 20.0f, 1.0f);
    m_DecayHFRatio = ClampAudioValue(m_DecayHFRatio, 0.1f, 2.0f, 0.5f);
    m_Reflections = ClampInt(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampAudioValue(m_ReflectionsDelay, 0.0f, 0.3f, 0.0f);
    m_Reverb = ClampInt(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampAudioValue(m_ReverbDelay, 0.0f, 0.1f, 0.04f);
    // The reference frequencies have narrower ranges than in the reverb filter: 1000 to 20000
    // here, and 20 to 1000 for the low one below. Values are not interchangeable between the two
    // classes.
    m_HFReference = ClampAudioValue(m_HFReference, 1000.0f, 20000.0f, 5000.0f);
    m_RoomRolloffFactor = ClampAudioValue(m_RoomRolloffFactor, 0.0f, 10.0f, 0.0f);
    m_Diffusion = ClampAudioValue(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = ClampAudioValue(m_Density, 0.0f, 100.0f, 100.0f);
    m_LFReference = ClampAudioValue(m_LFReference, 20.0f, 1000.0f, 250.0f);
    m_RoomLF = ClampInt(m_RoomLF, -10000, 0);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    VerifyValues();
}

// Expects m_FMODReverb to be set; both callers test it first. A zone without a game object or
// transform is placed at the origin.
void AudioReverbZone::Set3DAttributes()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (go != nullptr && go->QueryComponentTransform() != nullptr)
        position = go->GetComponentTransform().GetPosition();
    const FMOD_VECTOR at = {position.x, position.y, position.z};
    CHECK_FMOD_CALL(m_FMODReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance));
}

void AudioReverbZone::SetFMODValues()
{
    if (m_FMODReverb == nullptr)
        return;
    Set3DAttributes();
    // For a table preset the row itself is sent, not the fields, so editing a field is heard only
    // while the user preset is chosen.
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperty(m_ReverbPreset);
    CHECK_FMOD_CALL(m_FMODReverb->setProperties(&properties));
}

void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    // Verifying the whole set also moves the other distance: with a maximum of 15, a new minimum
    // of 20 lifts the maximum to 20 before the push.
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    ChangeProperties();
}

// Can be called repeatedly: the reverb object is created only when there is none, then activated
// and given the current values. It does nothing while audio is not running.
void AudioReverbZone::Init()
{
    if (!IsAudioRunning())
        return;
    if (m_FMODReverb == nullptr)
    {
        const FMOD_RESULT result = GetAudioManager().GetFMODSystem()->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            ErrorString(FMOD_ErrorString(result));
            // The other methods take a non-null pointer as a usable object, so a failed creation
            // has to leave null behind.
            m_FMODReverb = nullptr;
        }
    }
    if (m_FMODReverb != nullptr)
        CHECK_FMOD_CALL(m_FMODReverb->setActive(true));
    GetAudioManager().FixMasterGroupRouting();
    SetFMODValues();
    // FMOD applies 3D and reverb changes in its system update; running it here avoids waiting for
    // the next regular one.
    CHECK_FMOD_CALL(GetAudioManager().GetFMODSystem()->update());
}

void AudioReverbZone::Cleanup()
{
    if (m_FMODReverb != nullptr)
        CHECK_FMOD_CALL(m_FMODReverb->release());
    // Clearing the pointer makes a second Cleanup harmless and lets Init create a new object.
    m_FMODReverb = nullptr;
}

// The zone is registered even if Init created nothing, so the manager also knows zones that were
// added while audio was off.
void AudioReverbZone::AddToManager()
{
    Init();
    if (GetAudioManagerPtr() != nullptr)
        GetAudioManager().AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    // Only silences the zone. The object stays allocated for the next AddToManager, and
    // MainThreadCleanup releases it at the end.
    if (m_FMODReverb != nullptr)
        CHECK_FMOD_CALL(m_FMODReverb->setActive(false));
    if (GetAudioManagerPtr() != nullptr)
        GetAudioManager().RemoveAudioReverbZone(this);
}

void AudioReverbZone::MainThreadCleanup()
{
    Cleanup();
    if (GetAudioManagerPtr() != nullptr)
        GetAudioManager().RemoveAudioReverbZone(this);
    Super::MainThreadCleanup();
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The stored reverb values may differ from the row of the stored preset, so the row is loaded
    // again before the push.
    ChangeProperties();
    SetFMODValues();
}

void AudioReverbZone::Update()
{
    if (IsAudioRunning() && m_FMODReverb != nullptr)
        Set3DAttributes();
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
