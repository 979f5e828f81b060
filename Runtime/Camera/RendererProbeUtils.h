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
