#pragma once
// Per-object light setup at draw time: a forward block or a single light turned into the
// built-in shader values, the light-type keywords, the light texture and the light matrix;
// the vertex-light values of the vertex-lit path; the attenuation curves other systems share;
// and the scissor of a light's screen rectangle.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class GfxDevice;
class Light;
class Matrix4x4f;
struct ActiveLight;
struct ForwardLightsBlock;
struct GfxVertexLight;
struct ShaderPassContext;
struct SharedLightData;
struct SphericalHarmonicsL2;
struct VisibleNode;

// Built-in keyword numbers of the light types, the fog modes and vertex lights.
enum LightKeyword : int
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordFogLinear = 20,
    kKeywordFogExp = 21,
    kKeywordFogExp2 = 22,
    kKeywordVertexLightOn = 24,
};

// A colour as the vector a built-in shader value holds.
inline Vector4f ColorToShaderVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

// 1 / (1 + 25 d² / r²).
float LightAttenuateApprox(float distSq, float range);
// t = d² / r²: the approximate curve, faded to 0 between t = 0.64 and 1.
float LightAttenuateNormalized(float t);

// Adds one light to the SH, weighted; local lights attenuated at the node's bounds.
void AddLightToSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);

void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context);
void SetupForwardAddLight(const SharedLightData& light, float blend, ShaderPassContext& context);
void SetupLightShaderKeyword(const SharedLightData& light, ShaderPassContext& context);
void SetupLightShaderProperties(const SharedLightData& light, float blend, ShaderPassContext& context);
// False (nothing written) for a directional light without a cookie and for area lights.
bool CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// The vertex-lit path: at most eight lights, each faded by its active light's fade.
void SetupVertexLights(int count, const ActiveLight* const* lights, ShaderPassContext& context);
// The scripting call: the fixed-function ambient, then at most eight lights as they are.
void SetupVertexLights(const Light* const* lights, int count, ShaderPassContext& context);
// View-space values of count (at most 8) records.
void SetupVertexLightShaderParams(int count, const GfxVertexLight* lights, ShaderPassContext& context);

void SetLightScissorRect(const Rectf& lightRect, const RectInt& viewport, bool noViewportOffset, GfxDevice& device);
void ClearScissorRect(bool restore, const RectInt& rect, GfxDevice& device);
