#pragma once
// AudioReverbZone (script side): the spherical reverb around its game object. Each property is
// the zone's own field, held to its range and handed to the kit at once; a float that is not
// finite is refused with a line naming the property.
#include "scripting-api/ComponentRef.h"

class AudioReverbZone;

// (script name, native field) of the zone's float and whole-number properties.
#define ORVANE_REVERB_ZONE_FLOATS(X)                                                                                   \
    X(decayTime, m_DecayTime)                                                                                          \
    X(decayHFRatio, m_DecayHFRatio)                                                                                    \
    X(reflectionsDelay, m_ReflectionsDelay)                                                                            \
    X(reverbDelay, m_ReverbDelay)                                                                                      \
    X(HFReference, m_HFReference)                                                                                      \
    X(LFReference, m_LFReference)                                                                                      \
    X(roomRolloffFactor, m_RoomRolloffFactor)                                                                          \
    X(diffusion, m_Diffusion)                                                                                          \
    X(density, m_Density)
#define ORVANE_REVERB_ZONE_INTS(X)                                                                                     \
    X(room, m_Room)                                                                                                    \
    X(roomHF, m_RoomHF)                                                                                                \
    X(roomLF, m_RoomLF)                                                                                                \
    X(reflections, m_Reflections)                                                                                      \
    X(reverb, m_Reverb)

#define ORVANE_DECLARE_ZONE_FLOAT(name, field)                                                                         \
    float get_##name() const;                                                                                          \
    void set_##name(float value) const;
#define ORVANE_DECLARE_ZONE_INT(name, field)                                                                           \
    int get_##name() const;                                                                                            \
    void set_##name(int value) const;

namespace OrvaneEngine
{
class AudioReverbZone : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioReverbZone& Native() const;

    float get_minDistance() const;
    void set_minDistance(float value) const;
    float get_maxDistance() const;
    void set_maxDistance(float value) const;
    // A preset (0 to 26) loads its values into the fields; 27 is the user's own.
    int get_reverbPreset() const;
    void set_reverbPreset(int value) const;
    ORVANE_REVERB_ZONE_FLOATS(ORVANE_DECLARE_ZONE_FLOAT)
    ORVANE_REVERB_ZONE_INTS(ORVANE_DECLARE_ZONE_INT)

    static void Register();
};
} // namespace OrvaneEngine

#undef ORVANE_DECLARE_ZONE_INT
#undef ORVANE_DECLARE_ZONE_FLOAT
