#pragma once
// AudioFilter: the base of the built-in filter components. It owns one kit DSP of its
// subclass's type, made when the component is first enabled (or on demand) and switched to
// bypass while the component is disabled; the audio source or listener on the same game object
// puts the DSP into its chain. Subclasses keep their parameters and push them in Update.
#include "Runtime/GameCode/Behaviour.h"

namespace FMOD
{
class DSP;
}

class AudioFilter : public Behaviour
{
    ORVANE_DECLARE_OBJECT(AudioFilter, Behaviour, 181, "AudioFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // No kit type: nothing is created.
    static constexpr int kNoDSPType = 0x10000;

    AudioFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the DSP (bypassed exactly while the component is disabled) unless audio is off.
    void Init();
    FMOD::DSP* GetDSP();
    FMOD::DSP* GetDSPIfCreated() const { return m_DSP; }
    // Releases the DSP (the kit is going away, or the component).
    void Cleanup();
    int GetDSPType() const { return m_DSPType; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Writes a parameter when the DSP exists; failures are logged.
    void SetParameter(int index, float value);

    int m_DSPType = kNoDSPType;
    FMOD::DSP* m_DSP = nullptr;
};

// value held to [min, max]; a value that is not a number becomes fallback.
inline float ClampAudioValue(float value, float min, float max, float fallback)
{
    if (value != value)
        return fallback;
    return value < min ? min : (value > max ? max : value);
}

void RegisterClass_AudioFilter();
