#pragma once
// The script faces of the scene's baked light probes: their positions and coefficients (one
// set of third-order harmonics per probe, copied as they are), the interpolated probe at a
// point, and members kept for old scripts that answer empty.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/SphericalHarmonicsL2.h"
#include "scripting-api/Vector3.h"

#include <vector>

class LightProbes;

namespace OrvaneEngine
{
class RendererRef;

class LightProbesRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;
    // Null for null.
    static LightProbesRef From(::LightProbes* probes);
    ::LightProbes& Native() const;

    std::vector<Vector3> get_positions() const;
    std::vector<Rendering::SphericalHarmonicsL2> get_bakedProbes() const;
    // Raises ArgumentException "Coefficients array must have the same amount of elements as the
    // probe count." unless there is one element per probe.
    void set_bakedProbes(const std::vector<Rendering::SphericalHarmonicsL2>& value) const;
    int get_count() const;
    int get_cellCount() const;

    // The probe the scene's probes give at the position (the renderer's last cell is where the
    // search starts); without a probe set in the lightmap settings the result is left as it was.
    static void GetInterpolatedProbe(const Vector3& position, const RendererRef& renderer,
                                     Rendering::SphericalHarmonicsL2& probe);

    // ---- Kept for old scripts ----
    static void GetInterpolatedLightProbe(const Vector3&, const RendererRef&, std::vector<float>&) {}
    std::vector<float> get_coefficients() const { return {}; }
    void set_coefficients(const std::vector<float>&) const {}
};

// Kept for old scripts: a group lists no probes, and writes are ignored.
class LightProbeGroupRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    std::vector<Vector3> get_probePositions() const { return {}; }
    void set_probePositions(const std::vector<Vector3>&) const {}
};
} // namespace OrvaneEngine
