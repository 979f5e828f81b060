/*
 * Exposes baked light probes to scripts as copied arrays of positions and spherical harmonics
 * coefficients. Instance methods work on the probes behind the wrapper, whereas interpolation uses
 * whatever GetLightProbes returns. The script and native coefficient types are copied as raw
 * memory, so their layouts must stay alike.
 */
#include "scripting-api/LightProbesRef.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/RendererRef.h"

#include <cstring>

namespace OrvaneEngine
{
// Guards the size only, 108 bytes for 27 four-byte floats; a changed order of coefficients would
// still compile and give wrong lighting.
static_assert(sizeof(Rendering::SphericalHarmonicsL2) == sizeof(::SphericalHarmonicsL2),
              "a probe is copied as its 27 floats");

LightProbesRef LightProbesRef::From(::LightProbes* probes)
{
    return FaceOf<LightProbesRef>(probes);
}

::LightProbes& LightProbesRef::Native() const
{
    return static_cast<::LightProbes&>(NativeObjectOrRaise(GetWrapper()));
}

std::vector<Vector3> LightProbesRef::get_positions() const
{
    const ::LightProbes& probes = Native();
    std::vector<Vector3> out;
    out.reserve(probes.GetData().m_Positions.size());
    for (const Vector3f& p : probes.GetData().m_Positions)
        out.emplace_back(p.x, p.y, p.z);
    return out;
}

std::vector<Rendering::SphericalHarmonicsL2> LightProbesRef::get_bakedProbes() const
{
    const dynamic_array<::SphericalHarmonicsL2>& baked = Native().GetBakedCoefficients();
    // Sized up front, because the copy writes into existing elements.
    std::vector<Rendering::SphericalHarmonicsL2> out(baked.size());
    CopyToScript(baked.data(), baked.size(), out.data());
    return out;
}

void LightProbesRef::set_bakedProbes(const std::vector<Rendering::SphericalHarmonicsL2>& value) const
{
    ::LightProbes& probes = Native();
    // The count cannot be changed here: a set of 4 probes takes exactly 4 elements. The check
    // precedes the conversion, so a mismatch changes nothing.
    if (static_cast<int64_t>(value.size()) != probes.GetData().GetNumProbes())
        Scripting::RaiseArgumentException(
            "Coefficients array must have the same amount of elements as the probe count.");
    const std::vector<::SphericalHarmonicsL2> native = ToNativeArray(value);
    probes.SetBakedCoefficients(native.data(), static_cast<int>(native.size()));
}

int LightProbesRef::get_count() const
{
    return Native().GetData().GetNumProbes();
}

int LightProbesRef::get_cellCount() const
{
    return Native().GetCellCount();
}

void LightProbesRef::GetInterpolatedProbe(const Vector3& position, const RendererRef& renderer,
                                          Rendering::SphericalHarmonicsL2& probe)
{
    const ::LightProbes* probes = GetLightProbes();
    // With no probes the output keeps the caller's values, so callers should initialise it.
    if (probes == nullptr)
        return;
    ::SphericalHarmonicsL2 out;
    // The renderer is optional. Testing it first avoids calling Native() on an empty reference;
    // nullptr is passed instead.
    probes->GetInterpolatedLightProbe(Vector3f(position.x, position.y, position.z),
                                      renderer ? &renderer.Native() : nullptr, out);
    // The byte count is that of the whole coefficient array in the script's probe, which replaces
    // its former contents.
    std::memcpy(probe.coefficients, out.sh, sizeof(probe.coefficients));
}
} // namespace OrvaneEngine
