// Lights, render settings and light-probe assets arrive in downloaded scenes and bundles: any bytes are read as one
// (streamed, byte-swapped, or checked against the class's own tree, optionally as an older
// version), repaired, then used as rendering uses them: a light's derived values, its light
// matrix, its place in an object's forward lights and its harmonics; the settings' fog values,
// final ambient probe and ambient colours; the probes' check and 1,000 interpolation queries.
// After the repair every clamped value must be finite and within its bounds; a refused probe
// asset answers as empty, and a sound one never gives a NaN.
// Input: one selector byte (bits 0-1 the read, bit 2 an older version, bits 3 and 6 the class,
// bits 4-5 which older version), then the data.
#include "FuzzRequire.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"
#include "Runtime/Camera/RenderSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace LightingObjectsFuzz
{
using FuzzRequire::Require;

void ExerciseLight(Light& light)
{
    light.CheckConsistency();
    light.Precalc();
    SharedLightData& d = light.GetLightData();
    Require(d.m_Type >= 0 && d.m_Type <= 3);
    Require(std::isfinite(d.m_Range) && d.m_Range >= 0.0f);
    Require(d.m_SpotAngle >= 1.0f && d.m_SpotAngle <= 179.0f);
    Require(std::isfinite(d.m_CotanHalfSpotAngle) && std::isfinite(d.m_InvCosHalfSpotAngle));
    Require(std::isfinite(d.m_CookieSize) && d.m_CookieSize >= 0.0f);
    Require(std::isfinite(d.m_Shadows.m_NearPlane) && d.m_Shadows.m_NearPlane <= 10.0f);
    Require(d.m_Lightmapping == 1 || d.m_Lightmapping == 2 || d.m_Lightmapping == 4);
    Matrix4x4f matrix;
    (void)CalculateLightMatrix(d, matrix);

    // As one object's only light.
    ActiveLights active;
    d.AddRef();
    ActiveLight& record = active.lights.emplace_back();
    record.light = &d;
    record.renderMode = d.m_RenderMode;
    active.hasMainLight = d.m_Type == kLightDirectional;
    const CulledLight culled{0, 1.0f};
    VisibleNode node;
    node.transformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f));
    FindForwardLightsParams params;
    params.pixelLightCount = 1;
    params.ambientSH.SetZero();
    dynamic_array<uint64_t> buffer(kMemTempAlloc);
    FindForwardLightsForObject(buffer, &culled, 1, active, node, params);
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    AddLightToSH(node, d, sh, 1.0f);
}

void ExerciseRenderSettings(RenderSettings& settings)
{
    settings.CheckConsistency();
    settings.UpdateFinalAmbientProbe();
    settings.ApplyFogParams();
    settings.SetupAmbient();
    const RenderSettings::FogValues fog = settings.ComputeFogValues();
    Require(fog.density >= 0.0f && fog.density <= 1.0f);
    Require(std::isfinite(fog.params[0]) && std::isfinite(fog.params[1]));
    Require(settings.GetHaloStrength() >= 0.0f && settings.GetHaloStrength() <= 1.0f);
    Require(settings.GetReflectionBounces() >= 1 && settings.GetReflectionBounces() <= 5);
    Require(settings.GetDefaultReflectionResolution() >= 2);
    for (float v : settings.GetAmbientProbe().sh)
        Require(std::isfinite(v));
    (void)settings.CalcFogFactor(100.0f);
}

// 1,000 queries at points from a fixed sequence around the probes.
void ExerciseLightProbes(LightProbes& probes)
{
    probes.ValidateAndReport();
    probes.ApplyFromSceneLoad();
    uint32_t state = 12345u;
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 8.0f - 4.0f;
    };
    int cell = -1;
    for (int i = 0; i < 1000; ++i)
    {
        const Vector3f p(next(), next(), next());
        Vector4f weights;
        float t = 0.0f;
        SphericalHarmonicsL2 out;
        probes.GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, out);
        Require(cell >= -1 && cell < probes.GetCellCount());
        if (!probes.IsValid())
            Require(cell == -1 && weights.x == 0.0f);
        // Any finite stored value, however large: never a NaN.
        for (float v : out.sh)
            Require(!std::isnan(v));
    }
    (void)probes.GetNonTetrahedralizedProbeSetIndexOffsetAndSize(Hash128(1, 2));
}

template<class T>
void ReadAndExercise(const dynamic_array<uint8_t>& bytes, int read, int storedVersion, void (*exercise)(T&))
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    if (read < 2)
        FuzzObjectReads::Read(*object, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(*object, bytes, read == 3, storedVersion);
    exercise(*object);
    FuzzObjectReads::WriteBack(*object);
    DestroySingleObject(object);
}
} // namespace LightingObjectsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LightingObjectsFuzz;
    FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    // The older versions whose reads convert: 1, 2, 4 and 5.
    static const int kOlder[4] = {1, 2, 4, 5};
    const int storedVersion = (data[0] & 4) != 0 ? kOlder[(data[0] >> 4) & 3] : 0;
    switch (((data[0] >> 3) & 1) | ((data[0] >> 5) & 2))
    {
    case 0:
        ReadAndExercise<Light>(bytes, read, storedVersion, &ExerciseLight);
        break;
    case 1:
        ReadAndExercise<RenderSettings>(bytes, read, storedVersion, &ExerciseRenderSettings);
        break;
    default:
        ReadAndExercise<LightProbes>(bytes, read, 0, &ExerciseLightProbes);
        break;
    }
    return 0;
}
