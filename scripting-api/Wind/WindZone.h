#pragma once
// WindZone: the script face of a wind zone, which trees and particles read their wind from.
// A strength, radius, turbulence or pulse that is not finite is refused with a log line, since
// every tree and particle in reach would take it; a value equal to the stored one is not stored
// again. The mode crosses as an integer: 1 is spherical and any other value directional.
#include "scripting-api/ComponentRef.h"

class WindZone;

namespace OrvaneEngine
{
enum class WindZoneMode : int
{
    Directional = 0,
    Spherical = 1,
};

class WindZoneRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::WindZone& Native() const;

    WindZoneMode get_mode() const;
    void set_mode(WindZoneMode value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_windMain() const;
    void set_windMain(float value) const;
    float get_windTurbulence() const;
    void set_windTurbulence(float value) const;
    float get_windPulseMagnitude() const;
    void set_windPulseMagnitude(float value) const;
    float get_windPulseFrequency() const;
    void set_windPulseFrequency(float value) const;

    static void Register();
};
} // namespace OrvaneEngine
