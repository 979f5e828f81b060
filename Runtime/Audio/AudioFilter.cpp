/*
 * Runs the life of the single DSP behind a filter component. The DSP is made by Init, either from
 * AddToManager or on demand through GetDSP, and afterwards only its bypass flag follows the
 * component's state. Cleanup releases it and clears the pointer, which lets a later Init make a
 * new one.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(AudioFilter)

void RegisterClass_AudioFilter()
{
    RegisterInitializeClassCallback(AudioFilter::kClassID, &AudioFilter::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
} // namespace

AudioFilter::AudioFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void AudioFilter::Init()
{
    // An existing DSP is kept, so calling this again is harmless; a subclass that set no type gets
    // none.
    if (!IsAudioRunning() || m_DSP != nullptr || m_DSPType == kNoDSPType)
        return;
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    if (CHECK_FMOD_CALL(system->createDSPByType(static_cast<FMOD_DSP_TYPE>(m_DSPType), &m_DSP)) != FMOD_OK)
    {
        m_DSP = nullptr;
        return;
    }
    CHECK_FMOD_CALL(m_DSP->setBypass(!GetEnabled()));
}

FMOD::DSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
        Init();
    // Still null when audio is off or the kit refused the type, so callers have to test it.
    return m_DSP;
}

void AudioFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    CHECK_FMOD_CALL(m_DSP->release());
    // GetDSP and AddToManager take a null pointer as the sign to create a new unit.
    m_DSP = nullptr;
}

void AudioFilter::MainThreadCleanup()
{
    Cleanup();
    Super::MainThreadCleanup();
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (GetAudioManagerPtr() == nullptr || GetAudioManager().IsAudioDisabled())
        return;
    if (m_DSP == nullptr)
        Init();
    // The parameters reach the DSP before it is heard.
    Update();
    if (m_DSP != nullptr)
        CHECK_FMOD_CALL(m_DSP->setBypass(false));
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        CHECK_FMOD_CALL(m_DSP->setBypass(true));
}

void AudioFilter::SetParameter(int index, float value)
{
    if (m_DSP != nullptr)
        CHECK_FMOD_CALL(m_DSP->setParameter(index, value));
}

template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
