#pragma once
// A light's parameter block as culling and rendering read it: counted references keep one
// alive and unchanged while a camera's culling results still point at it. The light
// component that owns and fills it comes with the rest of the lighting module; until then
// the block is filled directly. Blocks are allocated under kMemDefault, which every holder
// passes to Release.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>

enum LightType : int
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3
};

enum ShadowType : int
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2
};

// 0 automatic, 1 forced per-pixel, 2 forced per-vertex.
enum LightRenderMode : int
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

struct ShadowSettings
{
    int m_Type = kShadowNone;
    float m_Strength = 1.0f;
};

struct SharedLightData : public ThreadSharedObject
{
    int m_Type = kLightPoint;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    // 1 / tan and 1 / cos of half the spot angle; SetSpotAngle keeps them.
    float m_CotanHalfSpotAngle = 0.0f;
    float m_InvCosHalfSpotAngle = 0.0f;
    ShadowSettings m_Shadows;
    uint32_t m_CullingMask = ~0u;
    int m_RenderMode = kLightRenderModeAuto;
    bool m_ActuallyLightmapped = false;
    // 1 mixed (realtime and baked), others baked only.
    int m_Lightmapping = 0;
    bool m_HasCookie = false;
    int m_InstanceID = 0;
    Vector3f m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // The light's forward (+z) axis in world space.
    Vector3f m_WorldDirection = Vector3f(0.0f, 0.0f, 1.0f);
    Matrix4x4f m_WorldToLocal;
    Matrix4x4f m_LocalToWorld;

    SharedLightData() { SetSpotAngle(m_SpotAngle); }
    void SetSpotAngle(float degrees);
    // Places the light by its local-to-world matrix (position, forward axis and inverse).
    void SetLocalToWorld(const Matrix4x4f& localToWorld);
    // Intensity x (0.3 r + 0.59 g + 0.11 b).
    float GetLuminance() const { return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b); }
};
