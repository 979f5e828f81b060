#pragma once
// The script faces of the six built-in audio filters. Each property is the filter's own field:
// a write is held to the filter's range and reaches its DSP at once; a value that is not finite
// is refused with a line naming the property. A destroyed filter raises the null-reference
// exception, as every component face does.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/ComponentRef.h"

class AudioLowPassFilter;
class AudioHighPassFilter;
class AudioDistortionFilter;
class AudioEchoFilter;
class AudioChorusFilter;
class AudioReverbFilter;

// The float properties of each filter face: (script name, native field).
#define ORVANE_HIGHPASS_FLOATS(X)                                                                                      \
    X(cutoffFrequency, m_CutoffFrequency)                                                                              \
    X(highpassResonanceQ, m_HighpassResonanceQ)
#define ORVANE_DISTORTION_FLOATS(X) X(distortionLevel, m_DistortionLevel)
#define ORVANE_ECHO_FLOATS(X)                                                                                          \
    X(decayRatio, m_DecayRatio)                                                                                        \
    X(dryMix, m_DryMix)                                                                                                \
    X(wetMix, m_WetMix)
#define ORVANE_CHORUS_FLOATS(X)                                                                                        \
    X(dryMix, m_DryMix)                                                                                                \
    X(wetMix1, m_WetMix1)                                                                                              \
    X(wetMix2, m_WetMix2)                                                                                              \
    X(wetMix3, m_WetMix3)                                                                                              \
    X(delay, m_Delay)                                                                                                  \
    X(rate, m_Rate)                                                                                                    \
    X(depth, m_Depth)
#define ORVANE_REVERB_FILTER_FLOATS(X)                                                                                 \
    X(dryLevel, m_DryLevel)                                                                                            \
    X(room, m_Room)                                                                                                    \
    X(roomHF, m_RoomHF)                                                                                                \
    X(roomRolloff, m_RoomRolloff)                                                                                      \
    X(decayTime, m_DecayTime)                                                                                          \
    X(decayHFRatio, m_DecayHFRatio)                                                                                    \
    X(reflectionsLevel, m_ReflectionsLevel)                                                                            \
    X(reflectionsDelay, m_ReflectionsDelay)                                                                            \
    X(reverbLevel, m_ReverbLevel)                                                                                      \
    X(reverbDelay, m_ReverbDelay)                                                                                      \
    X(diffusion, m_Diffusion)                                                                                          \
    X(density, m_Density)                                                                                              \
    X(hfReference, m_HFReference)                                                                                      \
    X(roomLF, m_RoomLF)                                                                                                \
    X(lfReference, m_LFReference)

#define ORVANE_DECLARE_FILTER_FLOAT(name, field)                                                                       \
    float get_##name() const;                                                                                          \
    void set_##name(float value) const;

namespace OrvaneEngine
{
class AnimationCurve;

class AudioLowPassFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioLowPassFilter& Native() const;
    float get_lowpassResonanceQ() const;
    void set_lowpassResonanceQ(float value) const;
    // Over the first key of the cutoff curve (the setter makes it one key).
    float get_cutoffFrequency() const;
    void set_cutoffFrequency(float value) const;
    // A copy, as a new curve object; a curve without keys logs and changes nothing.
    ScriptRef<AnimationCurve> get_customCutoffCurve() const;
    void set_customCutoffCurve(AnimationCurve* curve) const;
    static void Register();
};

class AudioHighPassFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioHighPassFilter& Native() const;
    ORVANE_HIGHPASS_FLOATS(ORVANE_DECLARE_FILTER_FLOAT)
    static void Register();
};

class AudioDistortionFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioDistortionFilter& Native() const;
    ORVANE_DISTORTION_FLOATS(ORVANE_DECLARE_FILTER_FLOAT)
    static void Register();
};

class AudioEchoFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioEchoFilter& Native() const;
    ORVANE_ECHO_FLOATS(ORVANE_DECLARE_FILTER_FLOAT)
    // Milliseconds, kept as a whole number of them (10 to 5,000).
    float get_delay() const;
    void set_delay(float value) const;
    static void Register();
};

class AudioChorusFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioChorusFilter& Native() const;
    ORVANE_CHORUS_FLOATS(ORVANE_DECLARE_FILTER_FLOAT)
    // The kit's chorus has no feedback: it reads 0 and a write changes nothing.
    float get_feedback() const;
    void set_feedback(float value) const;
    static void Register();
};

class AudioReverbFilter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioReverbFilter& Native() const;
    ORVANE_REVERB_FILTER_FLOATS(ORVANE_DECLARE_FILTER_FLOAT)
    // A preset (0 to 26) loads its values into the fields; 27 is the user's own.
    int get_reverbPreset() const;
    void set_reverbPreset(int value) const;
    static void Register();
};
} // namespace OrvaneEngine

#undef ORVANE_DECLARE_FILTER_FLOAT
