#pragma once
// Deferred reflections: after the geometry buffer, every reflection probe is drawn in screen
// space into a reflections texture (larger and less important probes first, so smaller ones
// blend over them), over the default reflection, and the result is added to the emission
// target before the lights.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"

#include <vector>

class Texture;

// What the loop needs of one reflection probe.
struct DeferredReflectionProbe
{
    int importance = 1;
    AABB globalBounds;
    float blendDistance = 0.0f;
    bool boxProjection = false;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Texture* texture = nullptr;
    Vector4f hdrDecode = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};

// The probes (those with a texture) and default reflection of the scene, from the reflection
// probe manager; without a manager there are none and the default reflection is the black cube.
struct DeferredReflectionScene
{
    Texture* defaultTexture = nullptr;
    Vector4f defaultHDRDecode = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    std::vector<DeferredReflectionProbe> probes;
};

// True when a is drawn before b: importance ascending, then the larger box first. A missing
// probe counts as importance 1 with no extent.
bool ReflProbeSorter(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);

// The values one probe's draw gets.
struct ReflectionProbeDraw
{
    Matrix4x4f volume;
    Vector4f boxMin, boxMax, probePosition, blendDistance;
    bool reachesNear = false;
    bool reachesFar = false;
};
ReflectionProbeDraw CalculateReflectionProbeDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                 const Vector3f& cameraForward, float nearPlane, float farPlane);

// The reflections texture (type 14) with every probe drawn; null when it cannot be made.
RenderTexture* RenderDeferredReflections(const RenderLoopContext& context, Orvane::Material* material,
                                         RenderTexture* target, bool hdr);
// Adds the reflections to the emission target with the material's second pass.
void AddReflectionsToEmission(const RenderLoopContext& context, Orvane::Material* material, RenderTexture* reflections,
                              RenderTexture* emission, bool hdr);
