/*
 * Holds the reverb's settings as stored fields and sends them to an FMOD SFX reverb unit. Reset
 * and Transfer fill the fields, CheckConsistency brings them into range, and ChangeProperties
 * copies a preset's row over them. Update then pushes the fields by parameter index, but only once
 * the base class holds a unit. With the user preset the copy step does nothing, so the stored
 * values are what gets sent.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(AudioReverbFilter, false)

void RegisterClass_AudioReverbFilter()
{
    RegisterInitializeClassCallback(AudioReverbFilter::kClassID, &AudioReverbFilter::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

AudioReverbFilter::AudioReverbFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_SFXREVERB;
    // The fields have no initialisers in the class, so this call gives them their first values. It
    // is qualified because a virtual call inside a constructor cannot reach a derived override.
    AudioReverbFilter::Reset();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    // The user preset keeps the defaults above; any table preset would replace most of them at the
    // next ChangeProperties.
    m_ReverbPreset = kReverbUserPreset;
}

// The last argument of each clamp equals the value Reset gives that field, so the two methods must
// be changed together.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = ClampAudioValue(m_DryLevel, -10000.0f, 0.0f, 0.0f);
    m_Room = ClampAudioValue(m_Room, -10000.0f, 0.0f, 0.0f);
    m_RoomHF = ClampAudioValue(m_RoomHF, -10000.0f, 0.0f, 0.0f);
    m_RoomRolloff = ClampAudioValue(m_RoomRolloff, 0.0f, 10.0f, 10.0f);
    m_DecayTime = ClampAudioValue(m_DecayTime, 0.1f, 20.0f, 1.0f);
    m_DecayHFRatio = ClampAudioValue(m_DecayHFRatio, 0.1f, 2.0f, 0.5f);
    m_ReflectionsLevel = ClampAudioValue(m_ReflectionsLevel, -10000.0f, 1000.0f, -10000.0f);
    // Stored unclamped; the kit holds what it receives to its own range.
    if (!std::isfinite(m_ReflectionsDelay))
        m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = ClampAudioValue(m_ReverbLevel, -10000.0f, 2000.0f, 0.0f);
    m_ReverbDelay = ClampAudioValue(m_ReverbDelay, 0.0f, 0.1f, 0.04f);
    m_Diffusion = ClampAudioValue(m_Diffusion, 0.0f, 100.0f, 100.0f);
    m_Density = ClampAudioValue(m_Density, 0.0f, 100.0f, 100.0f);
    m_HFReference = ClampAudioValue(m_HFReference, 20.0f, 20000.0f, 5000.0f);
    m_RoomLF = ClampAudioValue(m_RoomLF, -10000.0f, 0.0f, 0.0f);
    m_LFReference = ClampAudioValue(m_LFReference, 20.0f, 10000.0f, 250.0f);
}

void AudioReverbFilter::ChangeProperties()
{
    // This test has to come before the lookup: an index outside the table yields row 0, which
    // would wipe the user's values.
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbPresetCount)
        return;
    const FMOD_REVERB_PROPERTIES& p = GetReverbPresetProperties(m_ReverbPreset);
    m_Room = static_cast<float>(p.Room);
    m_RoomHF = static_cast<float>(p.RoomHF);
    m_RoomLF = static_cast<float>(p.RoomLF);
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_ReflectionsLevel = static_cast<float>(p.Reflections);
    m_ReverbLevel = static_cast<float>(p.Reverb);
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    // Update loads the preset as well, but it returns early without a unit. Loading here keeps the
    // fields in step with the preset even then.
    ChangeProperties();
    Update();
}

void AudioReverbFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Covers a preset that reached the field without SetReverbPreset, for example through
    // Transfer.
    ChangeProperties();
    // The position in this array is the FMOD parameter index: m_DecayTime stands fourth and goes
    // out as parameter 3. Inserting or moving an entry shifts the ones behind it to wrong
    // parameters.
    const float values[] = {
        m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < static_cast<int>(sizeof(values) / sizeof(values[0])); ++i)
        SetParameter(i, values[i]);
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
