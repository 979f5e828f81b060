#pragma once
// A light's parameter block as culling and rendering read it: counted references keep one
// alive and unchanged while a camera's culling results still point at it. The owning light
// (Light.h) copies it before writing whenever anyone else holds it. Blocks are allocated
// under kMemDefault, which every holder passes to Release.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxVertexLight.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>

class Flare;
class Texture;
class Transform;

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

// One bit: 1 baked and realtime, 2 baked only, 4 realtime only.
enum LightmappingMask : int
{
    kLightmappingMixed = 1,
    kLightmappingBakedOnly = 2,
    kLightmappingRealtimeOnly = 4
};

struct ShadowSettings
{
    int m_Type = kShadowNone;
    // -1: the quality level's resolution.
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    void Reset() { *this = ShadowSettings(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ShadowSettings"; }
};

struct SharedLightData : public ThreadSharedObject
{
    // The owning light, the context of its log messages.
    int m_OwnerInstanceID = 0;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t m_CullingMask = ~0u;
    int m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    // cos / sin and 1 / cos of half the spot angle; Precalc and SetSpotAngle keep them.
    float m_CotanHalfSpotAngle = 3.7320507f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int m_RenderMode = kLightRenderModeAuto;
    int m_Lightmapping = kLightmappingRealtimeOnly;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    ShadowSettings m_Shadows;
    GfxVertexLight m_VertexLight;
    // Colour times intensity, red, green and blue gamma to linear.
    ColorRGBAf m_LinearColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Without scale; the position and forward axis are kept beside them.
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;
    Vector3f m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // The light's forward (+z) axis in world space.
    Vector3f m_WorldDirection = Vector3f(0.0f, 0.0f, 1.0f);
    // Command buffers run at the light's four events: 0 before its shadow map, 1 after it, 2
    // before its screen-space shadow mask, 3 after it.
    RenderEventsContext m_RenderEvents{kLightRenderEventCount};

    SharedLightData() = default;
    // Every field, for a private copy of a shared block.
    SharedLightData(const SharedLightData& other);

    void SetSpotAngle(float degrees);
    // Places the light by its local-to-world matrix (position, forward axis and inverse).
    void SetLocalToWorld(const Matrix4x4f& localToWorld);
    // The transform's matrices without scale.
    void UpdateTransform(const Transform& transform);
    // Intensity x (0.3 r + 0.59 g + 0.11 b).
    float GetLuminance() const { return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b); }
    int GetFinalShadowResolution() const;
    Texture* GetCookie() const;

    // Defaults, except the owner, the lightmapped flag, the flare, the cookie, the vertex
    // record and the matrices.
    void Reset();
    void CheckConsistency();
    // The derived values: cookie flag, linear colour, spot constants, vertex record.
    void Precalc();
    void CalculateVertexLightData();
};
