#pragma once
// The shadow view the caster-culling tests share: a camera at the origin looking down -z with a
// 60 degree perspective (aspect 1, near 1, far 100) whose shadows end 50 ahead.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"

inline ShadowCullData MakeShadowCullView()
{
    ShadowCullData cull;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    cull.cameraWorldToClip = projection;
    cull.shadowCullMatrix = projection;
    cull.cameraClipToWorld = projection;
    cull.cameraClipToWorld.Invert_Full();
    ExtractProjectionPlanes(projection, cull.cullingPlanes);
    cull.cameraPos = Vector3f(0, 0, 0);
    cull.viewDir = Vector3f(0, 0, -1);
    cull.projectionNear = 1.0f;
    cull.projectionFar = 100.0f;
    cull.shadowDistance = 50.0f;
    cull.cullingPlanes[5].distance = -Dot(cull.cullingPlanes[5].normal, Vector3f(0, 0, -50));
    return cull;
}

// A sun with hard shadows travelling along forward (up is chosen against it), as the results'
// one active and shadowed light; the results hold its reference.
inline ShadowedLight& AddShadowedSun(CullResults& results, const Vector3f& forward, const Vector3f& up)
{
    SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
    light->m_Type = kLightDirectional;
    light->m_Shadows.m_Type = kShadowHard;
    const Vector3f z = Normalize(forward);
    const Vector3f x = Normalize(Cross(up, z));
    light->SetLocalToWorld(Matrix4x4f().SetPositionAndOrthoNormalBasis(Vector3f(0, 0, 0), x, Cross(z, x), z));
    ActiveLight& active = results.activeLights.lights.emplace_back();
    active.light = light;
    results.shadowedLights.reserve(1);
    ShadowedLight& shadowed = results.shadowedLights.emplace_back();
    active.shadowedLight = &shadowed;
    return shadowed;
}
