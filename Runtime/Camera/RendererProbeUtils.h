#pragma once
// What a renderer takes from the scene's light probes: whether it uses them at all, the
// coefficients at its place, and the harmonics it is drawn with (probes instead of ambient).
class AABB;
struct SphericalHarmonicsL2;
struct VisibleNode;
class BaseRenderer;

// Usage 1 with interpolated probes allowed, or usage 2 with fixed probes allowed, on a renderer
// without lightmaps.
bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool interpolatedAllowed, bool fixedAllowed);
// Usage 2: the renderer's probe; usage 1: the probes at its anchor or bounds centre, the found
// cell kept as the next start. False (out untouched) for other usages or without an asset.
bool GetLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);
// The probe coefficients when useProbes and the renderer has them, else the ambient.
void GetAmbientAndLightProbeSHConstants(const VisibleNode& node, const SphericalHarmonicsL2& ambient, bool useProbes,
                                        SphericalHarmonicsL2& out);

// ---- Reflection probes ----
class Transform;
class ReflectionProbe;
struct ReflectionSample;
struct ReflectionProbeBlendInfo;

// Usage 0: the default sample; otherwise the probes found by the renderer's anchor or bounds.
void GetReflectionSample(const BaseRenderer& renderer, const AABB& worldBounds, const ReflectionSample& defaultSample,
                         ReflectionSample& out);
// The anchor's registered cube probe, if any. Otherwise the lookup box moves to the anchor's
// terrain box or is centred on the anchor; null anchor: nothing changes.
ReflectionProbe* FindProbeFromAnchor(Transform* anchor, AABB& lookupBox);
// The overlap volume (at least 0.00001 when the boxes touch), -1 when they are apart.
float CalculateProbeInfluence(const AABB& a, const AABB& b);
// The weight of the first of two ranked probes.
float CalculateReflectionProbeLerpValue(float weight0, int importance0, const AABB& box0, float weight1,
                                        int importance1, const AABB& box1, const AABB& lookupBox, int usage);

struct RuntimeReflectionProbeBlendInfo
{
    unsigned index = 0;
    float weight = 0.0f;
    int importance = 0;
};

// The ranking: higher importance, then a clearly larger overlap, then the nearer centre. Not a
// strict weak ordering (the overlap epsilon), so it only drives an insertion sort.
struct CompareReflectionProbes
{
    const AABB* lookupBox = nullptr;
    const AABB* cubeBoxes = nullptr;
    bool operator()(const RuntimeReflectionProbeBlendInfo& a, const RuntimeReflectionProbeBlendInfo& b) const;
    bool operator()(const ReflectionProbeBlendInfo& a, const ReflectionProbeBlendInfo& b) const;
};

class GfxDevice;
// The sample's two probes as the built-in cube textures and values lit passes read; the blend
// factor rides in the first box minimum's w.
void SetReflectionProbeShaderParams(GfxDevice& device, const ReflectionSample& sample);
