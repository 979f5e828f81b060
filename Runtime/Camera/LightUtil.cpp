/*
 * Turns light data into built-in shader values, keywords, textures and matrices for a draw. The
 * forward path runs through SetupForwardBaseLights and SetupForwardAddLight, which share the
 * matrix, keyword and property helpers. Both SetupVertexLights overloads collect records and pass
 * them to SetupVertexLightShaderParams, which reads the device's view matrix, so the view must be
 * set first. Keywords live on in the context, so the light-type ones are cleared before a new one
 * is enabled.
 */
#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kEpsilon = 1.192092896e-07f;

const char* const kLightColorNames[8] = {"orvane_LightColor0", "orvane_LightColor1", "orvane_LightColor2",
                                         "orvane_LightColor3", "orvane_LightColor4", "orvane_LightColor5",
                                         "orvane_LightColor6", "orvane_LightColor7"};
const char* const kLightPositionNames[8] = {"orvane_LightPosition0", "orvane_LightPosition1", "orvane_LightPosition2",
                                            "orvane_LightPosition3", "orvane_LightPosition4", "orvane_LightPosition5",
                                            "orvane_LightPosition6", "orvane_LightPosition7"};
const char* const kSpotDirectionNames[8] = {"orvane_SpotDirection0", "orvane_SpotDirection1", "orvane_SpotDirection2",
                                            "orvane_SpotDirection3", "orvane_SpotDirection4", "orvane_SpotDirection5",
                                            "orvane_SpotDirection6", "orvane_SpotDirection7"};
const char* const kLightAttenNames[8] = {"orvane_LightAtten0", "orvane_LightAtten1", "orvane_LightAtten2",
                                         "orvane_LightAtten3", "orvane_LightAtten4", "orvane_LightAtten5",
                                         "orvane_LightAtten6", "orvane_LightAtten7"};

// Needs the light-type keywords to be numbered without gaps from kKeywordSpot (0) to
// kKeywordPointCookie (4); one numbered outside that range would stay on when the light changes.
void ClearLightTypeKeywords(ShaderPassContext& context)
{
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        context.keywords.Disable(k);
}

const Prismel::KeptPropertyName kLightTexture0("_LightTexture0");
} // namespace

// At half the range, distSq 25 with range 10 gives 1 / 7.25, about 0.138; at the full range 1 / 26
// is still left. The range must not be zero, as its square is a divisor.
float LightAttenuateApprox(float distSq, float range)
{
    return 1.0f / (1.0f + 25.0f * distSq / (range * range));
}

// The fade starts at 0.8 of the range, since 0.8 squared is 0.64, and meets both neighbouring
// branches without a jump. For t = 0.82 the curve gives 1 / 21.5, about 0.0465, and the fade
// halves it to about 0.023.
float LightAttenuateNormalized(float t)
{
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64f)
        return a;
    if (t > 1.0f)
        return 0.0f;
    return a * (1.0f - (t - 0.64f) / 0.36f);
}

// Treats the light as one direction and one colour for the whole node, seen from the centre of its
// bounds. Calls accumulate in sh.
void AddLightToSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBAf color;
    if (light.m_Type == kLightDirectional)
    {
        direction = -light.m_WorldDirection;
        color = light.m_LinearColor * weight;
    }
    else
    {
        const AABB& bounds = node.transformInfo.worldAABB;
        const Vector3f c = bounds.GetCenter();
        const Vector3f e = bounds.GetExtent();
        const Vector3f toLight = light.m_WorldPosition - c;
        const float length = Magnitude(toLight);
        direction = length > kEpsilon ? toLight / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float extentSq = SqrMagnitude(e);
        const float rangeSq = light.m_Range * light.m_Range;
        // The distance is never taken as shorter than the extent vector of the bounds, so a light
        // inside a large object does not light all of it at full strength.
        const float distSq = std::max(SqrMagnitude(c - light.m_WorldPosition), extentSq);
        float attenuation = rangeSq > 0.0f ? 1.0f / (1.0f + 25.0f * distSq / rangeSq) : 0.0f;
        // An object larger than the light's reach is dimmed further: with extentSq 100 and rangeSq
        // 25 the curve gives at most 1 / 101, and the factor 25 / 100 brings that to about 0.0025.
        if (extentSq > rangeSq)
            attenuation *= rangeSq / extentSq;
        color = light.m_LinearColor * (attenuation * weight);
    }
    sh.AddDirectionalLight(direction, color);
}

// Factors apply right to left, so world-to-local comes first. Callers upload the matrix only when
// the result is true.
bool CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const Matrix4x4f& W = light.m_WorldToLocal;
    Matrix4x4f scale;
    switch (light.m_Type)
    {
    case kLightPoint:
    {
        // A point at a local distance equal to the range ends at length 1. A zero range gives
        // scale 0 instead of a division by zero.
        const float s = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
        scale.SetScale(Vector3f(s, s, s));
        out = scale * W;
        return true;
    }
    case kLightDirectional:
    {
        if (!light.m_HasCookie)
            return false;
        // Maps one cookie tile to 0..1: with a cookie size of 10, local x = -5 gives -0.5 + 0.5 =
        // 0 and x = 5 gives 1. Depth is dropped.
        const float s = light.m_CookieSize > 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
        scale.SetScale(Vector3f(s, s, 0.0f));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out = translate * scale * W;
        return true;
    }
    case kLightSpot:
    {
        const float s = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
        scale.SetScale(Vector3f(s, s, s));
        Matrix4x4f projection;
        // Row 3 (0, 0, 2 tan h, 0): w grows with depth, so the cookie widens with the cone.
        projection.Get(3, 3) = 0.0f;
        // Dividing by w cancels the range and leaves x / (2 z tan h), which runs from -0.5 to 0.5
        // across the cone. At a half angle of 45 degrees the element is 2, so x = z lands on 0.5.
        // The shift to 0..1 is not part of this matrix.
        projection.Get(3, 2) = light.m_CotanHalfSpotAngle != 0.0f ? 2.0f / light.m_CotanHalfSpotAngle : 0.0f;
        out = projection * scale * W;
        return true;
    }
    default:
        return false;
    }
}

// At most one light-type keyword is on afterwards; a type without a case leaves them all off.
void SetupLightShaderKeyword(const SharedLightData& light, ShaderPassContext& context)
{
    ClearLightTypeKeywords(context);
    switch (light.m_Type)
    {
    case kLightSpot:
        context.keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        context.keywords.Enable(light.m_HasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        context.keywords.Enable(light.m_HasCookie ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

void SetupLightShaderProperties(const SharedLightData& light, float blend, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinVector(device, "_LightColor0", ColorToShaderVector(light.m_VertexLight.color * blend));
    Texture* texture = nullptr;
    switch (light.m_Type)
    {
    case kLightPoint:
        texture = light.m_HasCookie ? light.GetCookie() : builtintex::GetAttenuationTexture();
        break;
    case kLightDirectional:
        texture = light.m_HasCookie ? light.GetCookie() : nullptr;
        break;
    case kLightSpot:
        if (light.m_HasCookie)
            texture = light.GetCookie();
        else if (const RenderSettings* settings = GetRenderSettingsPtr())
            texture = settings->GetDefaultSpotCookie();
        break;
    default:
        break;
    }
    // With no texture the property is not written and keeps its former value, as for a directional
    // light without a cookie.
    if (texture != nullptr)
        context.properties.SetTexture(kLightTexture0.Get(), texture);
}

void SetupForwardAddLight(const SharedLightData& light, float blend, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f d = -light.m_WorldDirection;
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(d.x, d.y, d.z, 0.0f));
    }
    else
    {
        const Vector3f& p = light.m_WorldPosition;
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(p.x, p.y, p.z, 1.0f));
    }
    Matrix4x4f matrix;
    // A directional light without a cookie has no matrix, so _LightMatrix0 is left as it was and
    // the plain directional keyword is chosen.
    if (CalculateLightMatrix(light, matrix))
        SetBuiltinMatrix(device, "_LightMatrix0", matrix);
    SetupLightShaderKeyword(light, context);
    SetupLightShaderProperties(light, blend, context);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const int vertexCount = std::min<int>(block.vertexLightCount, 4);
    if (vertexCount > 0)
    {
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
        Vector4f colors[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
        const ActiveLight* const* lights = block.GetVertexLights();
        for (int k = 0; k < vertexCount; ++k)
        {
            const SharedLightData* light = lights[k] != nullptr ? lights[k]->light : nullptr;
            if (light == nullptr)
                continue;
            x[k] = light->m_WorldPosition.x;
            y[k] = light->m_WorldPosition.y;
            z[k] = light->m_WorldPosition.z;
            // The constant part of the LightAttenuateApprox curve, computed once per light: range
            // 10 gives 25 / 100 = 0.25. A zero range gives 0.
            atten[k] = light->m_Range > 0.0f ? 25.0f / (light->m_Range * light->m_Range) : 0.0f;
            float f = 1.0f;
            // The first vertex light takes the share the last added light lacks: a
            // lastAddLightFade of 0.75 gives 0.25 here. This test comes first, so a single vertex
            // light then does not get lastVertexLightFade.
            if (k == 0 && block.lastAddLightFade != 1.0f)
                f = 1.0f - block.lastAddLightFade;
            else if (k == vertexCount - 1)
                f = block.lastVertexLightFade;
            colors[k] = ColorToShaderVector(light->m_VertexLight.color * f);
        }
        SetBuiltinVector(device, "orvane_4LightPosX0", Vector4f(x[0], x[1], x[2], x[3]));
        SetBuiltinVector(device, "orvane_4LightPosY0", Vector4f(y[0], y[1], y[2], y[3]));
        SetBuiltinVector(device, "orvane_4LightPosZ0", Vector4f(z[0], z[1], z[2], z[3]));
        SetBuiltinVector(device, "orvane_4LightAtten0", Vector4f(atten[0], atten[1], atten[2], atten[3]));
        // All four colours are written, so unused slots go black instead of keeping those of an
        // earlier draw.
        for (int k = 0; k < 4; ++k)
            SetBuiltinVector(device, kLightColorNames[k], colors[k]);
        context.keywords.Enable(kKeywordVertexLightOn);
    }
    else
    {
        context.keywords.Disable(kKeywordVertexLightOn);
    }

    const SharedLightData* main = block.mainLight != nullptr ? block.mainLight->light : nullptr;
    if (main == nullptr)
    {
        SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const Vector3f d = -main->m_WorldDirection;
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(d.x, d.y, d.z, 0.0f));
    Matrix4x4f matrix;
    if (CalculateLightMatrix(*main, matrix))
        SetBuiltinMatrix(device, "_LightMatrix0", matrix);
    SetupLightShaderKeyword(*main, context);
    SetupLightShaderProperties(*main, 1.0f, context);
}

// After the clamp to 8, lights must hold at least count records. Positions and directions are
// uploaded in view space.
void SetupVertexLightShaderParams(int count, const GfxVertexLight* lights, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    count = std::clamp(count, 0, 8);
    const Matrix4x4f& view = device.GetViewMatrix();
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < count; ++i)
    {
        const GfxVertexLight& light = lights[i];
        SetBuiltinVector(device, kLightColorNames[i], ColorToShaderVector(light.color));
        const Vector3f p(light.position.x, light.position.y, light.position.z);
        // w = 0 marks a directional record: its position field is a direction, transformed without
        // translation and then negated.
        if (light.position.w == 0.0f)
        {
            const Vector3f d = -view.MultiplyVector3(p);
            SetBuiltinVector(device, kLightPositionNames[i], Vector4f(d.x, d.y, d.z, 0.0f));
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            SetBuiltinVector(device, kLightPositionNames[i], Vector4f(v.x, v.y, v.z, 1.0f));
            anyLocal = true;
        }
        if (light.spotAngle > 0.0f)
        {
            anySpot = true;
            const float a = light.spotAngle * 3.14159265358979f / 180.0f;
            const Vector3f sd =
                -view.MultiplyVector3(Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
            SetBuiltinVector(device, kSpotDirectionNames[i], Vector4f(sd.x, sd.y, sd.z, 0.0f));
            // x is the cosine at the cone's edge and y the inverse width of the falloff from there
            // to a quarter of the full angle. For 60 degrees, cos 30 = 0.866 and cos 15 = 0.966
            // give y of about 10.
            const float cosHalf = std::cos(a * 0.5f);
            const float diff = std::cos(a * 0.25f) - cosHalf;
            SetBuiltinVector(
                device, kLightAttenNames[i],
                Vector4f(cosHalf, diff != 0.0f ? 1.0f / diff : 1.0f, light.quadAtten, light.range * light.range));
        }
        else
        {
            SetBuiltinVector(device, kSpotDirectionNames[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
            SetBuiltinVector(device, kLightAttenNames[i],
                             Vector4f(-1.0f, 1.0f, light.quadAtten, light.range * light.range));
        }
    }
    for (int i = count; i < 8; ++i)
    {
        SetBuiltinVector(device, kLightColorNames[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetBuiltinVector(device, kLightPositionNames[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    SetBuiltinVector(device, "orvane_VertexLightParams", Vector4f(static_cast<float>(count), 0.0f, 1.0f, 0.0f));
    // One choice covers all the lights: any spot selects the spot keyword, otherwise any
    // positional light selects point, and directional lights alone leave the light-type keywords
    // off.
    ClearLightTypeKeywords(context);
    if (anySpot)
        context.keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        context.keywords.Enable(kKeywordPoint);
}

// A null entry keeps its slot with a default record, while the overload below closes such gaps.
void SetupVertexLights(int count, const ActiveLight* const* lights, ShaderPassContext& context)
{
    GfxVertexLight records[8];
    const int n = std::clamp(count, 0, 8);
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight* active = lights[i];
        if (active == nullptr || active->light == nullptr)
            continue;
        records[i] = active->light->m_VertexLight;
        // Fades the local copy, so the shared light data keeps its full colour. Alpha is fixed at
        // 1.
        ColorRGBAf& c = records[i].color;
        c = ColorRGBAf(c.r * active->fade, c.g * active->fade, c.b * active->fade, 1.0f);
    }
    SetupVertexLightShaderParams(n, records, context);
}

// Null lights take no slot, so the limit of eight counts valid lights only. Without render
// settings the ambient value is left alone.
void SetupVertexLights(const Light* const* lights, int count, ShaderPassContext& context)
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        SetBuiltinVector(GetGfxDevice(), "glstate_lightmodel_ambient",
                         ColorToShaderVector(settings->GetFFAmbientDeviceColor()));
    GfxVertexLight records[8];
    int n = 0;
    for (int i = 0; i < count && n < 8; ++i)
        if (lights[i] != nullptr)
            records[n++] = lights[i]->GetLightData().m_VertexLight;
    SetupVertexLightShaderParams(n, records, context);
}

void SetLightScissorRect(const Rectf& lightRect, const RectInt& viewport, bool noViewportOffset, GfxDevice& device)
{
    const float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    // Clamped to the viewport, so a rectangle reaching past it cannot scissor outside.
    const int x0 = static_cast<int>(std::floor(std::clamp(lightRect.x, 0.0f, 1.0f) * w));
    // Low edges round down and high edges round up to keep partly covered pixels: 0.25 to 0.75 of
    // 1366 pixels gives floor(341.5) = 341 and ceil(1024.5) = 1025.
    const int y0 = static_cast<int>(std::floor(std::clamp(lightRect.y, 0.0f, 1.0f) * h));
    const int x1 = static_cast<int>(std::ceil(std::clamp(lightRect.x + lightRect.width, 0.0f, 1.0f) * w));
    const int y1 = static_cast<int>(std::ceil(std::clamp(lightRect.y + lightRect.height, 0.0f, 1.0f) * h));
    const int ox = noViewportOffset ? 0 : viewport.x;
    const int oy = noViewportOffset ? 0 : viewport.y;
    // A rectangle wholly outside the viewport clamps to equal edges and so gives an empty scissor.
    device.SetScissorRect(RectInt(ox + x0, oy + y0, std::max(0, x1 - x0), std::max(0, y1 - y0)));
}

void ClearScissorRect(bool restore, const RectInt& rect, GfxDevice& device)
{
    if (restore)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
