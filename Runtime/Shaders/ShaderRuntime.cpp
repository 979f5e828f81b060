/*
 * Passes shader start-up, default loading and clean-up on to the shader system, and refreshes the
 * built-in time and colour-space vectors held by the graphics device. The forwarding functions
 * keep no state; the fog mode is the only variable defined here. UpdateGlobalShaderProperties
 * samples the clock and the active colour space and writes the results straight into the device's
 * values, so a change in either reaches those values only at its next call.
 */
#include "Runtime/Shaders/ShaderRuntime.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include <algorithm>
#include <cmath>

void InitializeShaderRuntime()
{
    Prismel::InitPrismel();
}

void LoadDefaultShaders()
{
    Shader::LoadDefaultShaders();
}

// Nothing is listed as preloaded yet: every shader compiles its first variant when it loads.
void CleanupShaders()
{
    Shader::CleanupShaders();
}

void DidClearAllTempRenderTextures()
{
    Prismel::Pass::DidClearAllTempRenderTextures();
}

namespace Prismel
{
int g_GlobalFogMode = 0;

void ClearGrabPassFrameState()
{
    Pass::ReleaseGrabTextures();
}

namespace
{
// Writes through the reference into the device's own storage, replacing all four components.
void SetBuiltinVector(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    values.GetWritableVectorParam(index) = Vector4f(x, y, z, w);
}
} // namespace

// By the parameters' fixed numbers: a number looked up by name and kept would stay -1 for good
// when the first update came while the property names were down (a camera rendering before the
// shaders started).
void UpdateGlobalShaderProperties(float time)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;

    TimeManager* timeManager = GetTimeManagerPtr();
    float t = time;
    // Any negative time, not just -1, selects the manager's current time, or 0 when there is no
    // manager.
    if (t < 0.0f)
        t = timeManager ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    // The lower bound keeps the reciprocals below finite: a zero delta becomes 0.005, giving 1 /
    // dt = 200, and a long stall is capped at 0.2, giving 5.
    const float dt = std::clamp(timeManager ? timeManager->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sdt = std::clamp(timeManager ? timeManager->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    constexpr float kPi = 3.14159274f;

    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    SetBuiltinVector(values, kShaderVecTime, t * 0.05f, t, 2.0f * t, 3.0f * t);
    SetBuiltinVector(values, kShaderVecSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f),
                     std::sin(t));
    SetBuiltinVector(values, kShaderVecCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f),
                     std::cos(t));
    // Each multiple is wrapped separately into [0, pi) for t >= 0: t = 4 gives about 0.858 in x
    // and 1.717 in y.
    SetBuiltinVector(values, kShaderVecPiTime, std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi),
                     std::fmod(4.0f * t, kPi));
    SetBuiltinVector(values, kShaderVecDeltaTime, dt, 1.0f / dt, sdt, 1.0f / sdt);

    const bool linear = GetActiveColorSpace() == 1;
    const float grey = linear ? 0.21404114f : 0.5f;
    const float twice = linear ? 4.59479380f : 2.0f;
    const float spec = linear ? 0.039999984f : 0.22091630f;
    SetBuiltinVector(values, kShaderVecColorSpaceGrey, grey, grey, grey, 0.5f);
    SetBuiltinVector(values, kShaderVecColorSpaceDouble, twice, twice, twice, 2.0f);
    // The fourth component is the remainder after spec: about 0.96 in linear space and 0.78 in
    // gamma.
    SetBuiltinVector(values, kShaderVecColorSpaceDielectricSpec, spec, spec, spec, 1.0f - spec);
    if (linear)
        SetBuiltinVector(values, kShaderVecColorSpaceLuminance, 0.03968192f, 0.45802179f, 0.00609654f, 1.0f);
    else
        SetBuiltinVector(values, kShaderVecColorSpaceLuminance, 0.22f, 0.707f, 0.071f, 0.0f);
}
} // namespace Prismel
