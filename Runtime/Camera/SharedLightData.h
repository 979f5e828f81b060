#pragma once
// A light's parameter block as the render code reads it: counted, so a camera's culled lights
// can hold it while they render. Only the fields the render loops read so far.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>

struct ShadowSettings
{
    // 0 no shadows, 1 hard, 2 soft.
    int m_Type = 0;
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
};

struct alignas(16) SharedLightData : public ThreadSharedObject
{
    // The owning light, also the key of its shadow maps in a camera's cache.
    int m_OwnerInstanceID = 0;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    // 0 spot, 1 directional, 2 point, 3 area.
    int m_Type = 2;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    int m_RenderMode = 0;
    ShadowSettings m_Shadows;
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;

    Vector3f GetWorldPosition() const { return m_LocalToWorld.GetPosition(); }
};
