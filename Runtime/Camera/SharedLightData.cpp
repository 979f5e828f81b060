/*
 * Repairs a light's parameter block and derives from it the values that culling and rendering
 * read. CheckConsistency brings stored fields into range, the transform setters place the light,
 * and Precalc computes the cookie flag, linear colour, spot constants and vertex record from both.
 * Writing a field directly refreshes nothing derived, so Precalc has to run after such a change,
 * and after CheckConsistency so that it works from corrected values. Nothing here checks for other
 * holders of the block: a writer needs a private copy first.
 */
#include "Runtime/Camera/SharedLightData.h"

#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// The file's own constants, in its namespace: an anonymous one would reach every later file of a
// merged unit.
namespace SharedLightDataDetail
{
constexpr int kCubemapClassID = 89;
constexpr float kPi = 3.14159265358979f;
} // namespace SharedLightDataDetail

// The base is default-constructed, not copied, so the new block does not take over the source's
// reference count. The list is kept by hand: a field added to the struct must be added here too,
// or copies silently get its default.
SharedLightData::SharedLightData(const SharedLightData& other)
    : ThreadSharedObject(), m_OwnerInstanceID(other.m_OwnerInstanceID), m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity), m_Range(other.m_Range),
      m_SpotAngle(other.m_SpotAngle), m_CookieSize(other.m_CookieSize),
      m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle), m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle),
      m_RenderMode(other.m_RenderMode), m_Lightmapping(other.m_Lightmapping), m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo), m_ActuallyLightmapped(other.m_ActuallyLightmapped), m_Flare(other.m_Flare),
      m_Cookie(other.m_Cookie), m_Shadows(other.m_Shadows), m_VertexLight(other.m_VertexLight),
      m_LinearColor(other.m_LinearColor), m_LocalToWorld(other.m_LocalToWorld), m_WorldToLocal(other.m_WorldToLocal),
      m_WorldPosition(other.m_WorldPosition), m_WorldDirection(other.m_WorldDirection),
      m_RenderEvents(other.m_RenderEvents)
{
}

void SharedLightData::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    // Dividing by 360 rather than 180 halves the angle while converting to radians. For 30 degrees
    // the half angle is 15, giving a cotangent of about 3.732 and an inverse cosine of about
    // 1.035, the same constants that Reset stores.
    const float half = degrees * SharedLightDataDetail::kPi / 360.0f;
    const float s = std::sin(half);
    const float c = std::cos(half);
    m_CotanHalfSpotAngle = s != 0.0f ? c / s : 0.0f;
    m_InvCosHalfSpotAngle = c != 0.0f ? 1.0f / c : 0.0f;
}

// The vertex record is not updated here. CalculateVertexLightData reads m_LocalToWorld, so it has
// to run afterwards for the record to follow the move.
void SharedLightData::SetLocalToWorld(const Matrix4x4f& localToWorld)
{
    m_LocalToWorld = localToWorld;
    m_WorldPosition = localToWorld.GetPosition();
    m_WorldDirection = NormalizeSafe(localToWorld.GetAxisZ());
    m_WorldToLocal = localToWorld;
    m_WorldToLocal.Invert_Full();
}

void SharedLightData::UpdateTransform(const Transform& transform)
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
    m_WorldPosition = m_LocalToWorld.GetPosition();
    m_WorldDirection = NormalizeSafe(m_LocalToWorld.GetAxisZ());
}

int SharedLightData::GetFinalShadowResolution() const
{
    // The light's own setting wins unless it is -1; then the current quality level decides, or 0
    // when there are no quality settings.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

Texture* SharedLightData::GetCookie() const
{
    return m_Cookie;
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = ~0u;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = kLightRenderModeAuto;
    m_Lightmapping = kLightmappingRealtimeOnly;
    // The cookie reference itself survives a reset, so the next Precalc sets this flag again if a
    // cookie is still assigned.
    m_HasCookie = false;
    m_DrawHalo = false;
    m_Shadows.Reset();
    m_LinearColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->GetClassID() == SharedLightDataDetail::kCubemapClassID;
        // Point lights need a cubemap and the other types need anything but one. A mismatch drops
        // the cookie silently, while a non-square spot cookie is also logged.
        if (m_Type == kLightPoint ? !cube : cube)
        {
            m_Cookie = nullptr;
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", m_OwnerInstanceID);
            m_Cookie = nullptr;
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    const uint32_t mask = static_cast<uint32_t>(m_Lightmapping);
    // Exactly one of the three low bits may be set. 4 & 3 is 0, so 4 is kept; 3 & 2 is 2, so 3 is
    // replaced; 0 and 8 fail the first test.
    if ((mask & 7u) == 0 || (mask & (mask - 1u)) != 0)
        m_Lightmapping = kLightmappingRealtimeOnly;
    // Stored non-finite values would reach the culling maths; they take the defaults.
    if (!std::isfinite(m_Range))
        m_Range = 10.0f;
    if (!std::isfinite(m_SpotAngle))
        m_SpotAngle = 30.0f;
    if (!std::isfinite(m_CookieSize))
        m_CookieSize = 10.0f;
    if (!std::isfinite(m_Intensity))
        m_Intensity = 1.0f;
    if (!std::isfinite(m_Color.r) || !std::isfinite(m_Color.g) || !std::isfinite(m_Color.b) ||
        !std::isfinite(m_Color.a))
        m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The finite checks must come first: std::max(NaN, 0.0f) returns NaN, so these limits alone
    // would let it through.
    m_Range = std::max(m_Range, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither divisor in SetSpotAngle is
    // zero.
    m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    ShadowSettings& s = m_Shadows;
    s.m_Bias = std::isfinite(s.m_Bias) ? std::clamp(s.m_Bias, 0.0f, 10.0f) : 0.05f;
    s.m_NormalBias = std::isfinite(s.m_NormalBias) ? std::clamp(s.m_NormalBias, 0.0f, 3.0f) : 0.4f;
    // Short-range lights may use a closer near plane: range 10 gives a minimum of 0.1, range 5
    // gives 0.05. It relies on m_Range being clamped already, since a negative range would give a
    // negative minimum.
    const float nearMin = std::min(0.1f, 0.01f * m_Range);
    s.m_NearPlane = std::isfinite(s.m_NearPlane) ? std::clamp(s.m_NearPlane, nearMin, 10.0f) : 0.2f;
}

void SharedLightData::Precalc()
{
    m_HasCookie = GetCookie() != nullptr;
    const float I = m_Intensity;
    // Intensity is applied before the gamma conversion, and alpha is only scaled. This happens in
    // either colour space, unlike the vertex record's colour.
    m_LinearColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * I), GammaToLinearSpace(m_Color.g * I),
                               GammaToLinearSpace(m_Color.b * I), m_Color.a * I);
    SetSpotAngle(m_SpotAngle);
    CalculateVertexLightData();
}

void SharedLightData::CalculateVertexLightData()
{
    GfxVertexLight& v = m_VertexLight;
    v.type = m_Type;
    const Vector3f position = m_LocalToWorld.GetPosition();
    const Vector3f forward = m_LocalToWorld.GetAxisZ();
    // Range 10 gives 0.25 and range 5 gives 1; a zero range gives 0 instead of a division by zero.
    const float attenuation = m_Range > 0.0f ? 25.0f / (m_Range * m_Range) : 0.0f;
    switch (m_Type)
    {
    case kLightSpot:
        v.position = Vector4f(position.x, position.y, position.z, 1.0f);
        v.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        v.spotAngle = m_SpotAngle;
        v.quadAtten = attenuation;
        break;
    case kLightDirectional:
        // A directional light stores its forward axis in the position, with w = 0 where the spot
        // and point cases use w = 1.
        v.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        v.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        v.quadAtten = 0.0f;
        v.spotAngle = -1.0f;
        break;
    case kLightPoint:
        v.position = Vector4f(position.x, position.y, position.z, 1.0f);
        v.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        v.quadAtten = attenuation;
        v.spotAngle = -1.0f;
        break;
    // Position, direction, attenuation and angle keep their earlier values for area lights; colour
    // and range are still written below.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", m_OwnerInstanceID);
        break;
    }
    const float I = m_Intensity;
    ColorRGBAf color(m_Color.r * I, m_Color.g * I, m_Color.b * I, m_Color.a * I);
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    v.color = color;
    v.range = m_Range;
}
