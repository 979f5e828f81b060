#pragma once
// The software kit's built-in effect units (low-pass, high-pass, echo, distortion, chorus and a
// small reverb) and its 3D reverbs (not a public header). Effects keep their parameters in their
// own state, so getParameter reads back exactly what the unit runs with; every parameter is held
// to the unit's range when it is set.
#include "Platform/Audio/AudioKit.h"

#include <vector>

namespace audiokit
{
class SoftSystem;

// A level in millibels as a linear gain; -10000 and below is silence.
float MillibelsToGain(float millibels);

// The description of a built-in unit; false for a type this kit does not build.
bool BuiltInEffectDescription(FMOD_DSP_TYPE type, FMOD_DSP_DESCRIPTION* description);

// The global reverb unit: its input is the system's reverb send, its output the wet signal of
// the 3D reverbs, blended by the listener's distance from each.
FMOD_DSP_DESCRIPTION GlobalReverbDescription();

// Parameter indices of the reverb unit (type 17): levels in millibels, times in seconds.
enum SfxReverbParameter : int
{
    kSfxReverbDryLevel = 0,
    kSfxReverbRoom = 1,
    kSfxReverbRoomHF = 2,
    kSfxReverbDecayTime = 3,
    kSfxReverbDecayHFRatio = 4,
    kSfxReverbReflectionsLevel = 5,
    kSfxReverbReflectionsDelay = 6,
    kSfxReverbReverbLevel = 7,
    kSfxReverbReverbDelay = 8,
    kSfxReverbDiffusion = 9,
    kSfxReverbDensity = 10,
    kSfxReverbHFReference = 11,
    kSfxReverbRoomLF = 12,
    kSfxReverbLFReference = 13,
    kSfxReverbParameterCount = 14,
};

class SoftReverb : public FMOD::Reverb
{
public:
    explicit SoftReverb(SoftSystem& system);
    FMOD_RESULT release() override;
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance) override;
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance) override;
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties) override;
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties) override;
    FMOD_RESULT setActive(bool active) override;
    FMOD_RESULT getActive(bool* active) override;

    // Lock held: how much of this reverb the listener at position hears, 0 to 1.
    float WeightAt(const FMOD_VECTOR& position) const;

    SoftSystem& m_System;
    FMOD_REVERB_PROPERTIES m_Properties;
    FMOD_VECTOR m_Position = {0, 0, 0};
    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    bool m_Active = false;

protected:
    ~SoftReverb() override = default;
    friend class SoftSystem;
};

// The kit's "off" reverb: silent, as a reverb's starting properties.
FMOD_REVERB_PROPERTIES ReverbOffProperties();
} // namespace audiokit
